#include "platform/http_get.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

// A server that takes the connection and never answers ends the request at the
// timeout its caller set, with an error and no answer.
TEST(HttpGet, ASilentServerEndsAtTheTimeout)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            held << socket;
    });
    THttpGet get;
    get.SetTimeout(300);
    THttpResult result;
    int finished = 0;
    QObject::connect(&get, &THttpGet::Finished, [&](const THttpResult &r) {
        result = r;
        ++finished;
    });
    ASSERT_TRUE(get.Start(QStringLiteral("http://127.0.0.1:%1/version.htm").arg(server.serverPort())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20000));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(result.Done);
    EXPECT_FALSE(result.Aborted);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_FALSE(get.Running());
    EXPECT_FALSE(held.isEmpty());
}

TEST(HttpGet, TheReasonPhraseIsTheRestOfTheStatusLine)
{
    const struct {
        const char *line;
        const char *reason;
    } cases[] = {
        {"HTTP/1.1 404 Not Found\r\n", "Not Found"},
        {"HTTP/1.0 301 Moved Permanently\r\n", "Moved Permanently"},
        {"HTTP/1.1 200\r\n", ""},
        {"HTTP/1.1 500  Bad  thing \r\n", "Bad  thing"},
        {"HTTP/1.1 418 Tea\x01pot\r\n", "Tea pot"},
        {"Content-Type: text/html\r\n", ""},
        {"HTTP/1.1\r\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpReasonPhrase(QByteArray(c.line)), QLatin1String(c.reason)) << c.line;
}

// A status-only GET ends once the final answer's headers are in: its status is
// the answer, its body is never read, an interim 1xx answer is not the end.
TEST(HttpGet, AStatusOnlyGetEndsAfterTheFinalHeaders)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            held << socket;
            QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
                request += socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                // A body promised and begun, never finished: only the end of the
                // headers can end this request before its time-out.
                socket->write("HTTP/1.1 100 Continue\r\n\r\n"
                              "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\nX-A: b\r\n\r\nbody");
            });
        }
    });
    THttpGet get;
    get.SetStatusOnly(true);
    get.SetTimeout(120000);
    THttpResult result;
    int finished = 0;
    QObject::connect(&get, &THttpGet::Finished, [&](const THttpResult &r) {
        result = r;
        ++finished;
    });
    ASSERT_TRUE(get.Start(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 60000));
    EXPECT_TRUE(request.startsWith("GET /page.html HTTP/1.1\r\n")) << request.constData();
    EXPECT_TRUE(result.Done);
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(result.Reason, QStringLiteral("OK"));
    EXPECT_EQ(result.CurlCode, 0);
    EXPECT_TRUE(result.Body.isEmpty());
    EXPECT_TRUE(result.Error.isEmpty());
}
