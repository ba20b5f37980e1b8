#pragma once
// A transparent text label placed in twips. It may size itself to its text, keeping its left edge or its
// centre where the design put it. Writing a different text runs the change notification inside the write;
// writing the same text runs nothing.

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
    void setTextAlignment(Qt::Alignment alignment);
    void setDesignFont(const FontSpec& face);
    void setColour(std::uint32_t colour);
    std::uint32_t colour() const { return m_colour; }

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

    // The top edge in twips, kept exactly (the widget itself sits on the nearest pixel).
    int topTwips() const { return m_box.top; }
    void setTopTwips(int top);
    int leftTwips() const { return m_left; }
    int widthTwips() const { return m_width; }
    int heightTwips() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();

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
    std::function<void()> m_onChanged;
    std::function<void()> m_onClick;
};

}  // namespace platform
