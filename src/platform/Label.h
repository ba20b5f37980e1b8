#pragma once
// A transparent text label placed in twips. It may size itself to its text, keeping its left edge or its
// centre where the design put it. Writing a different text runs the change notification inside the write;
// writing the same text runs nothing.
// Assistive technology reads it as static text, or as a link, named by its text. A new text is announced
// as it is written; a label that comes into sight is announced when it brings a text not announced in
// sight before (a reach label shown, the chant at a round's start, a credit line rising in), so a label
// that blinks is announced once.

#include "platform/Click.h"
#include "platform/Fonts.h"
#include "platform/Units.h"

#include <QWidget>

#include <functional>

namespace platform {

class Label : public QWidget {
    Q_OBJECT
public:
    enum class Sizing { Box, ToTextKeepLeft, ToTextKeepCentre };

    explicit Label(QWidget* parent = nullptr);

    void setGeometryTwips(const TwipsRect& box);
    void setSizing(Sizing sizing);
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wrap; }
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setDesignFont(const FontSpec& face);
    void setColour(std::uint32_t colour);
    std::uint32_t colour() const { return m_colour; }

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    // What a click on it does.
    void click();
    // A link is read as one, with a press action that clicks it.
    void setLink(bool link) { m_link = link; }
    bool isLink() const { return m_link; }
    // Shown, and not wholly beyond an edge of its window.
    bool inSight() const;
    void setVisible(bool visible) override;

    // The top edge in twips, kept exactly (the widget itself sits on the nearest pixel).
    int topTwips() const { return m_box.top; }
    void setTopTwips(int top);
    int leftTwips() const { return m_left; }
    int widthTwips() const { return m_width; }
    int heightTwips() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();
    // Whether a box of the label's lies in sight, not wholly beyond an edge of its window.
    bool inSightAt(const QRect& box) const;
    // Announces the text if it has not been announced in sight yet.
    void presentIfNew();

    TwipsRect m_box;
    Sizing m_sizing = Sizing::Box;
    bool m_wrap = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    std::uint32_t m_colour = 0;
    QString m_text;
    int m_left = 0;
    int m_width = 0;
    int m_height = 0;
    ClickDetector m_click;
    bool m_link = false;
    QString m_presented;  // the text last announced or written while in sight
    std::function<void()> m_onChanged;
    std::function<void()> m_onClick;
};

}  // namespace platform
