/*
 * Runs TCurlMulti and THttpGet against a small TCP server that lives in the same thread, so the
 * server answers only while a test lets the Qt event loop run. A test wraps a curl handle in
 * TEasy, gives it to the driver with a done call and waits until that call has changed a local
 * variable or the running count. The server's count of connections shows whether curl used an old
 * connection again.
 */
#include "platform/curl_multi.h"
#include "platform/http_get.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;

namespace {

// Answers every request on a connection with the same body and keeps the
// connection open, counting connections.
class TKeepAliveServer {
public:
    explicit TKeepAliveServer(QByteArray body) : FBody(std::move(body))
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                ++Connections;
                // One buffer for each connection, kept alive by the handler that captures it, so a
                // request split over several reads is put together.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // A request ends at its blank line, so requests with a body would be misread.
                    // One read may hold several requests or only part of one.
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        buffer->remove(0, end + 4);
                        // The request has already been removed from the buffer, so the loop still
                        // ends; the client just gets no answer on an open connection.
                        if (Silent)
                            continue;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(FBody.size()) +
                                      "\r\n\r\n" + FBody);
                    }
                });
            }
        });
    }
    QString Url(int n = 0) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(FServer.serverPort()).arg(n); }

    int Connections = 0;
    bool Silent = false;

private:
    QTcpServer FServer;
    QByteArray FBody;
};

// Owns one easy handle and gathers the body it receives. Its own address is handed to curl as the
// write target, so an object must not be copied or moved; the test that needs a vector holds them
// by unique_ptr.
struct TEasy {
    CURL *Handle = curl_easy_init();
    QByteArray Url, Body;
    explicit TEasy(const QString &url) : Url(url.toUtf8())
    {
        curl_easy_setopt(Handle, CURLOPT_URL, Url.constData());
        // Keeps curl from using signals, which would act on the whole test process.
        curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &TEasy::receive);
        curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
    }
    ~TEasy() { curl_easy_cleanup(Handle); }
    static size_t receive(char *data, size_t size, size_t count, void *self)
    {
        static_cast<TEasy *>(self)->Body.append(data, qsizetype(size * count));
        // curl treats a count other than the one it passed as a write error and ends the transfer,
        // so the full size is returned.
        return size * count;
    }
};

} // namespace

// Transfers run side by side, each ends once with its own body, never inside
// Add, and the finished ones' connection serves the next transfer.
TEST(CurlMulti, TransfersEndOnceAndReuseTheirConnection)
{
    const QByteArray body(100 * 1024, 'x');
    TKeepAliveServer server(body);
    TCurlMulti driver;
    std::vector<std::unique_ptr<TEasy>> easies;
    // -1 is not a curl result, so a done call that never came cannot be mistaken for CURLE_OK,
    // which is 0.
    std::vector<int> codes(4, -1), calls(4, 0);
    for (int i = 0; i < 4; ++i) {
        easies.push_back(std::make_unique<TEasy>(server.Url(i)));
        ASSERT_TRUE(driver.Add(easies.back()->Handle, [&, i](int code) {
            codes[i] = code;
            ++calls[i];
        }));
        EXPECT_EQ(calls[i], 0);
    }
    // A handle that is already running is refused, and the refusal must not change the running
    // count.
    EXPECT_FALSE(driver.Add(easies[0]->Handle, {}));
    EXPECT_EQ(driver.RunningCount(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.RunningCount() == 0; }, 20000));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i], 1);
        EXPECT_EQ(codes[i], CURLE_OK);
        EXPECT_EQ(easies[i]->Body, body);
    }
    // How many connections the four transfers needed is left open; the later checks look only at
    // the change from this number.
    const int parallel = server.Connections;

    TEasy again(server.Url(9));
    int code = -1;
    ASSERT_TRUE(driver.Add(again.Handle, [&](int c) { code = c; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return code >= 0; }, 20000));
    EXPECT_EQ(code, CURLE_OK);
    EXPECT_EQ(again.Body, body);
    EXPECT_EQ(server.Connections, parallel);

    driver.CloseConnections();
    // With the idle connections closed no socket may stay watched, and the next transfer has to
    // open exactly one new connection.
    EXPECT_EQ(driver.WatchedSockets(), 0);
    TEasy fresh(server.Url(10));
    code = -1;
    ASSERT_TRUE(driver.Add(fresh.Handle, [&](int c) { code = c; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return code >= 0; }, 20000));
    EXPECT_EQ(server.Connections, parallel + 1);
}

// A time-out with no socket activity comes from the driver's timer.
TEST(CurlMulti, ATimeOutEndsATransferWithoutTraffic)
{
    TKeepAliveServer server("x");
    server.Silent = true;
    TCurlMulti driver;
    TEasy easy(server.Url());
    curl_easy_setopt(easy.Handle, CURLOPT_TIMEOUT_MS, 300L);
    int code = -1;
    ASSERT_TRUE(driver.Add(easy.Handle, [&](int c) { code = c; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return code >= 0; }, 20000));
    EXPECT_EQ(code, CURLE_OPERATION_TIMEDOUT);
}

// A removed transfer never reports; a done call may delete the driver while
// another transfer of it ends in the same round.
TEST(CurlMulti, RemovingAndDeletingFromADoneCallIsSafe)
{
    TKeepAliveServer server("abc");
    auto *driver = new TCurlMulti;
    // These handles live until the end of the test, longer than the driver, which goes away in the
    // first done call.
    TEasy removed(server.Url(1)), first(server.Url(2)), second(server.Url(3));
    int removedCalls = 0, doneCalls = 0;
    ASSERT_TRUE(driver->Add(removed.Handle, [&](int) { ++removedCalls; }));
    driver->Remove(removed.Handle);
    EXPECT_FALSE(driver->Running(removed.Handle));
    // Turns null when the driver is destroyed, which is what the wait below looks for. A second
    // done call would delete a null pointer, which does nothing, and show up only in doneCalls.
    QPointer<TCurlMulti> alive(driver);
    const auto deleteDriver = [&](int) {
        ++doneCalls;
        delete alive.data();
    };
    ASSERT_TRUE(driver->Add(first.Handle, deleteDriver));
    ASSERT_TRUE(driver->Add(second.Handle, deleteDriver));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 20000));
    // One more turn of the event loop gives a late done call the chance to arrive before the
    // counts are checked.
    QTest::qWait(0);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(removedCalls, 0);
}

// THttpGet on the driver: a whole body, the cap, and an abort while waiting.
TEST(CurlMulti, HttpGetReadsAnswersThroughTheDriver)
{
    struct Case {
        qsizetype bodySize;
        qint64 cap;
        bool done, tooLarge;
    };
    // 50 KB stays under the cap of 64 KB and arrives whole; 200 KB passes it and must end as
    // TooLarge without Done.
    for (const Case c : {Case{50 * 1024, 64 * 1024, true, false}, Case{200 * 1024, 64 * 1024, false, true}}) {
        TKeepAliveServer server(QByteArray(c.bodySize, 'b'));
        THttpGet get;
        get.SetMaxBytes(c.cap);
        QList<THttpResult> results;
        QObject::connect(&get, &THttpGet::Finished, [&](const THttpResult &r) { results << r; });
        ASSERT_TRUE(get.Start(server.Url()));
        EXPECT_TRUE(get.Running());
        EXPECT_FALSE(get.Start(server.Url()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 20000));
        // Lets a second Finished signal, if there were one, come in before the size of the list is
        // checked.
        QTest::qWait(0);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].Done, c.done) << c.bodySize;
        EXPECT_EQ(results[0].TooLarge, c.tooLarge) << c.bodySize;
        if (c.done) {
            EXPECT_EQ(results[0].Status, 200);
            EXPECT_EQ(results[0].Body.size(), c.bodySize);
        }
        EXPECT_FALSE(get.Running());
    }

    TKeepAliveServer silent("x");
    silent.Silent = true;
    THttpGet get;
    QList<THttpResult> results;
    QObject::connect(&get, &THttpGet::Finished, [&](const THttpResult &r) { results << r; });
    ASSERT_TRUE(get.Start(silent.Url()));
    // Waiting for the connection makes sure that the abort meets a transfer already under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Connections > 0; }, 20000));
    get.Abort();
    // No event loop runs between the two lines, so Finished must be emitted before Abort returns.
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].Aborted);
    EXPECT_FALSE(get.Running());
    // The object can be started again right after an abort, and an abort before the transfer has
    // made any progress still reports once.
    ASSERT_TRUE(get.Start(silent.Url()));
    get.Abort();
    EXPECT_EQ(results.size(), 2);
}
