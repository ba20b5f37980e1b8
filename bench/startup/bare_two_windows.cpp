// The yardstick for opening a game screen: a bare Qt window of the title's size whose one button opens a
// second bare window of the Normal screen's size. The first has the title's background, so that its first
// paint can be seen from outside.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget first;
    first.setWindowTitle(QStringLiteral("bare"));
    first.setFixedSize(669, 325);
    QPalette firstPal = first.palette();
    firstPal.setColor(QPalette::Window, QColor(192, 255, 255));
    first.setPalette(firstPal);
    first.setAutoFillBackground(true);
    auto* open = new QPushButton(QStringLiteral("普通"), &first);
    open->setGeometry(109, 194, 109, 45);
    std::unique_ptr<QWidget> second;
    QObject::connect(open, &QPushButton::clicked, [&] {
        second = std::make_unique<QWidget>();
        second->setWindowTitle(QStringLiteral("bare2"));
        second->setFixedSize(834, 622);
        QPalette pal = second->palette();
        pal.setColor(QPalette::Window, QColor(192, 255, 192));
        second->setPalette(pal);
        second->setAutoFillBackground(true);
        for (int i = 0; i < 8; ++i) (new QLabel(QStringLiteral("ラベル"), second.get()))->move(40 + 90 * i, 300);
        second->show();
        first.hide();
    });
    first.show();
    return QApplication::exec();
}
