#pragma once
// Whether a screen reader really listens. Qt's accessibility bridge can be on without one: Qt 6.8 turns it on
// wherever it finds the accessibility bus's address, which the bus launcher of every desktop leaves on the
// X root window. What a reader sets on the bus (org.a11y.Status on the session bus) says whether one asked.

#include <QDBusConnection>
#include <QObject>

namespace platform {

// What the accessibility bus says about assistive technology.
struct ReaderStatus {
    bool screenReaderEnabled = false;
    bool isEnabled = false;
};

// The decision: Qt's bridge is on, and a reader asked for it on the bus, or the user (or a test) forces it
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
bool readerListening(bool accessibilityActive, const ReaderStatus& status, bool alwaysOn);

// Whether QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set to a value.
bool accessibilityForced();

// Where the status comes from: the session bus, or a test's own.
class ReaderStatusSource {
public:
    virtual ~ReaderStatusSource() = default;
    virtual ReaderStatus readerStatus() const = 0;
};

// Reads org.a11y.Status once without waiting for the answer, then follows its changes (a reader started or
// ended while the game runs). Until the first answer comes, no reader is taken to listen.
class BusReaderStatus final : public QObject, public ReaderStatusSource {
    Q_OBJECT
public:
    // On `bus`, where the accessibility bus launcher has its name (the session bus).
    explicit BusReaderStatus(const QDBusConnection& bus, QObject* parent = nullptr);
    ReaderStatus readerStatus() const override { return m_status; }

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();

    QDBusConnection m_bus;
    ReaderStatus m_status;
};

// The status the game goes by now: a test's installed source, else the bus's watch once started, else none.
ReaderStatus currentReaderStatus();
// Starts watching the session bus; the program calls it once, after its QApplication is made. The watch
// lives as long as the application.
void watchReaderStatus();
// For tests: the source to go by (nullptr: the bus's again); returns the one installed before.
ReaderStatusSource* installReaderStatusSource(ReaderStatusSource* source);

}  // namespace platform
