// The status as the game reads it from a bus: a private bus daemon, with a stand-in for the accessibility
// bus launcher that says what a reader set and tells of each change as the launcher does.

#include "platform/ReaderStatus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

// org.a11y.Status at /org/a11y/bus, as the launcher has it.
class StatusService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    bool screenReaderEnabled() const { return m_status.screenReaderEnabled; }
    bool isEnabled() const { return m_status.isEnabled; }
    // Changed as a reader changes it: the new values told to whoever listens.
    void set(QDBusConnection& bus, platform::ReaderStatus status)
    {
        m_status = status;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/a11y/bus"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.a11y.Status")
               << QVariantMap{{QStringLiteral("ScreenReaderEnabled"), status.screenReaderEnabled},
                              {QStringLiteral("IsEnabled"), status.isEnabled}}
               << QStringList{};
        bus.send(signal);
    }
    void setQuietly(platform::ReaderStatus status) { m_status = status; }

private:
    platform::ReaderStatus m_status;
};

class BusStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A bus of its own that starts no service: the machine's launcher must not answer for the stand-in.
        ASSERT_TRUE(folder.isValid());
        const QString config = folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<busconfig><type>session</type><listen>unix:dir=" + folder.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        daemon.setProgram(QStringLiteral("dbus-daemon"));
        daemon.setArguments(
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon (package dbus-daemon) did not start";
        while (!daemon.canReadLine()) ASSERT_TRUE(daemon.waitForReadyRead(5000)) << "the daemon gave no address";
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        service = QDBusConnection::connectToBus(address, QStringLiteral("launcher"));
        game = QDBusConnection::connectToBus(address, QStringLiteral("game"));
        ASSERT_TRUE(service.isConnected() && game.isConnected());
    }
    void TearDown() override
    {
        service = QDBusConnection(QString());
        game = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("game"));
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    void serve()
    {
        ASSERT_TRUE(
            service.registerObject(QStringLiteral("/org/a11y/bus"), &launcher, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));
    }
    // Runs the event loop until `done` holds, for at most five seconds: the answers come over a socket.
    static bool awaited(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QTemporaryDir folder;
    QProcess daemon;
    QDBusConnection service{QString()};
    QDBusConnection game{QString()};
    StatusService launcher;
};

TEST_F(BusStatus, TheStatusAtTheStartIsAskedAndEachChangeFollowed)
{
    serve();
    launcher.setQuietly({.screenReaderEnabled = false, .isEnabled = true});
    platform::BusReaderStatus status(game);
    EXPECT_FALSE(status.readerStatus().isEnabled) << "nothing is taken before the answer comes";
    ASSERT_TRUE(awaited([&] { return status.readerStatus().isEnabled; })) << "the status at the start";
    EXPECT_FALSE(status.readerStatus().screenReaderEnabled);

    // Orca starts, then ends.
    launcher.set(service, {.screenReaderEnabled = true, .isEnabled = true});
    ASSERT_TRUE(awaited([&] { return status.readerStatus().screenReaderEnabled; }));
    launcher.set(service, {});
    ASSERT_TRUE(
        awaited([&] { return !status.readerStatus().screenReaderEnabled && !status.readerStatus().isEnabled; }));
}

TEST_F(BusStatus, WithoutALauncherNoReaderListensAndOneThatComesOrGoesLaterIsFollowed)
{
    platform::BusReaderStatus status(game);
    // The same question, asked after the game's: its error comes after the game's.
    QDBusMessage again =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    again << QStringLiteral("org.a11y.Status");
    EXPECT_EQ(game.call(again).type(), QDBusMessage::ErrorMessage) << "nobody has the name, and the bus starts nobody";
    QCoreApplication::processEvents();
    EXPECT_FALSE(status.readerStatus().screenReaderEnabled);
    EXPECT_FALSE(status.readerStatus().isEnabled);

    // The launcher starts with a reader's status already set, and goes again.
    launcher.setQuietly({.screenReaderEnabled = true, .isEnabled = false});
    serve();
    ASSERT_TRUE(awaited([&] { return status.readerStatus().screenReaderEnabled; }));
    service.unregisterService(QStringLiteral("org.a11y.Bus"));
    ASSERT_TRUE(awaited([&] { return !status.readerStatus().screenReaderEnabled; }));
}

}  // namespace

#include "reader_status_bus_test.moc"
