#include "platform/ReaderStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

namespace platform {
namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenReader = QStringLiteral("ScreenReaderEnabled");
const QString kEnabled = QStringLiteral("IsEnabled");
// Long enough for the bus to start its launcher; the answer is awaited by the event loop, not by the game.
constexpr int kAnswerMs = 5000;

ReaderStatusSource* s_installed = nullptr;
QPointer<BusReaderStatus> s_bus;

bool truth(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QDBusVariant>() ? value.value<QDBusVariant>().variant().toBool()
                                                                   : value.toBool();
}

void take(ReaderStatus& status, const QVariantMap& properties)
{
    if (const auto found = properties.find(kScreenReader); found != properties.end())
        status.screenReaderEnabled = truth(*found);
    if (const auto found = properties.find(kEnabled); found != properties.end()) status.isEnabled = truth(*found);
}

}  // namespace

bool readerListening(bool accessibilityActive, const ReaderStatus& status, bool alwaysOn)
{
    return accessibilityActive && (status.screenReaderEnabled || status.isEnabled || alwaysOn);
}

bool accessibilityForced() { return !qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }

BusReaderStatus::BusReaderStatus(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected()) return;
    m_bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    ask();
    // A launcher that comes (or comes back) later is asked afresh; one that goes takes its reader with it.
    auto* watcher = new QDBusServiceWatcher(
        kService, m_bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { m_status = {}; });
}

void BusReaderStatus::ask()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    call << kStatus;
    // A launcher that does not run is not started for the question: the watch asks again when one comes.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerMs), this);
    // The bus keeps one sender's messages in order: an answer that comes after a change was made after it.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *answered;
        // No bus launcher, or one that does not answer: no reader asked for anything.
        if (reply.isError()) return;
        take(m_status, reply.value());
    });
}

void BusReaderStatus::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated)
{
    if (interface != kStatus) return;
    take(m_status, changed);
    if (invalidated.contains(kScreenReader) || invalidated.contains(kEnabled)) ask();
}

ReaderStatus currentReaderStatus()
{
    if (s_installed) return s_installed->readerStatus();
    if (s_bus) return s_bus->readerStatus();
    return {};
}

void watchReaderStatus()
{
    // No reader reads a window nobody sees, and asking would only start a session bus where none runs.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    if (!s_bus) s_bus = new BusReaderStatus(QDBusConnection::sessionBus(), QGuiApplication::instance());
}

ReaderStatusSource* installReaderStatusSource(ReaderStatusSource* source)
{
    ReaderStatusSource* previous = s_installed;
    s_installed = source;
    return previous;
}

}  // namespace platform
