#pragma once
// A hidden text field: a place that holds a text and is never drawn.

#include <QString>

namespace platform {

class TextField {
public:
    explicit TextField(QString text = {}) : m_text(std::move(text)) {}
    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }
    // The numeric value of the text, as the design reads numbers back from texts (0 when none).
    int value() const { return m_text.trimmed().toInt(); }

private:
    QString m_text;
};

}  // namespace platform
