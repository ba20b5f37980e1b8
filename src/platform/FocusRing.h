#pragma once
// The keys of a group a screen-reader user picks from: while assistive technology is active, Tab, Shift+Tab
// and the arrow keys move the focus round the group's shown members, so it never leaves for another
// element; without it the group's members take no keys at all.

#include <QObject>
#include <QWidget>

#include <vector>

namespace platform {

class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(std::vector<QWidget*> members, QObject* parent = nullptr);

    // Gives the first shown member the focus, where it can take it from the keyboard in its turn.
    void focusFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(QWidget* from, int by);

    std::vector<QWidget*> m_members;
};

}  // namespace platform
