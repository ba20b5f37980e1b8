// The yardstick for the game's start-up: a bare Qt window of the title's size with a few Japanese labels
// and three buttons, and nothing else.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(669, 325);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(192, 255, 255));
    window.setPalette(pal);
    window.setAutoFillBackground(true);

    auto* title = new QLabel(QStringLiteral("タマロク"), &window);
    title->setGeometry(166, 20, 336, 48);
    auto* rules =
        new QLabel(QStringLiteral("３モード搭載の対コンピュータ戦で５勝先取です。レベルを選択してください"), &window);
    rules->setWordWrap(true);
    rules->setGeometry(37, 102, 596, 59);
    auto* link = new QLabel(QStringLiteral("お読みください"), &window);
    link->setGeometry(514, 64, 126, 19);
    const char* names[] = {"普通", "強", "最強"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(names[i]), &window);
        button->setGeometry(109 + i * 171, 194, 109, 45);
    }
    window.show();
    return QApplication::exec();
}
