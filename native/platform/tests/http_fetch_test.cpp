/*
 * Tests HttpFetch against loopback HTTP servers: the fixture allow-lists one server's /api paths
 * and gives it routes that echo, answer 404, stall, and redirect inside or outside that list,
 * while a second server stands outside the list. Each test sends arguments through the fetch
 * helper, which waits for the reply, then checks the BridgeAnswer: either ok with status,
 * statusText, headers and body, or a refusal with an error text. Refusals are also proven by the
 * servers' hit counters staying at zero. A last test answers over a raw socket to control the
 * exact status line.
 */
#include "platform/http_fetch.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pb {
namespace {

using namespace pb::testing;

class HttpFetchTest : public ::testing::Test {
protected:
    // fetch_ is declared after server_, outside_ and network_, so they are already built when this
    // initializer reads server_.origin() and passes network_; the single pattern admits only http
    // on server_'s port under /api/, which is what the refusal cases step outside of.
    HttpFetchTest() : fetch_(network_, {server_.origin() + QStringLiteral("/api/*")}) {
        server_.routes().Post("/api/echo", [](const httplib::Request& request, httplib::Response& response) {
            QJsonObject echo{{QStringLiteral("method"), QString::fromStdString(request.method)},
                             {QStringLiteral("body"), QString::fromStdString(request.body)},
                             {QStringLiteral("authorization"), QString::fromStdString(request.get_header_value("Authorization"))},
                             {QStringLiteral("contentType"), QString::fromStdString(request.get_header_value("Content-Type"))}};
            // A 201 lets the test check that the standard reason phrase "Created" comes back as
            // statusText.
            response.status = 201;
            response.set_header("X-Multi", "one");
            // Two headers share one name so the test can see them joined into one value, "one,
            // two".
            response.set_header("X-Multi", "two");
            response.set_content(QJsonDocument(echo).toJson().toStdString(), "application/json");
        });
        server_.routes().Get("/api/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content(R"({"error":"creator not found"})", "application/json");
        });
        server_.routes().Get("/api/slow", [](const httplib::Request&, httplib::Response& response) {
            // 1500 ms is far past the 200 ms timeoutMs the timeout test passes, so the fetch gives
            // up first; the request still reaches the server and counts as its one hit.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("late", "text/plain");
        });
        server_.routes().Get("/api/to-inside", [](const httplib::Request&, httplib::Response& response) {
            // A relative redirect stays on the allowed origin and path, so following it ends in
            // the 404 answer.
            response.set_redirect("/api/missing");
        });
        server_.routes().Get("/api/to-outside", [this](const httplib::Request&, httplib::Response& response) {
            // Capturing this is sound because outside_ lives as long as the fixture; the target is
            // outside the allow-list, so following it must be refused.
            response.set_redirect((outside_.origin() + QStringLiteral("/api/echo")).toStdString());
        });
    }

    BridgeAnswer fetch(const QJsonObject& args) {
        // Blocks until HttpFetch calls the reply, turning the asynchronous fetch into a plain
        // return value.
        return call_and_wait([&](FacilityReply reply) { fetch_.fetch(args, std::move(reply)); });
    }
    QString url(const char* path) const { return server_.origin() + QString::fromUtf8(path); }

    LoopbackServer server_;
    LoopbackServer outside_;
    QNetworkAccessManager network_;
    HttpFetch fetch_;
};

TEST_F(HttpFetchTest, CarriesMethodHeadersAndBodyBothWays) {
    const BridgeAnswer answer =
        fetch({{QStringLiteral("url"), url("/api/echo")},
               {QStringLiteral("method"), QStringLiteral("POST")},
               {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                                       {QStringLiteral("Authorization"), QStringLiteral("Bearer k-123")}}},
               {QStringLiteral("body"), QStringLiteral(R"({"fan_message":"héllo"})")}});
    ASSERT_TRUE(answer.ok) << answer.error.toStdString();
    const QJsonObject response = answer.value.toObject();
    EXPECT_EQ(response.value(QStringLiteral("status")).toInt(), 201);
    EXPECT_EQ(response.value(QStringLiteral("statusText")).toString(), QStringLiteral("Created"));
    const QJsonObject headers = response.value(QStringLiteral("headers")).toObject();
    // Header names come back lowercased, although the server wrote them with capitals.
    EXPECT_EQ(headers.value(QStringLiteral("content-type")).toString(), QStringLiteral("application/json"));
    EXPECT_EQ(headers.value(QStringLiteral("x-multi")).toString(), QStringLiteral("one, two"));
    const QJsonObject echo = QJsonDocument::fromJson(response.value(QStringLiteral("body")).toString().toUtf8()).object();
    EXPECT_EQ(echo.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(echo.value(QStringLiteral("body")).toString(), QStringLiteral(R"({"fan_message":"héllo"})"));
    EXPECT_EQ(echo.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer k-123"));
}

TEST_F(HttpFetchTest, ErrorStatusesAndAllowedRedirectsAreAnswers) {
    // The direct 404 and the 404 reached through an allowed redirect must give the same answer: an
    // HTTP error status is still ok, not a failure.
    for (const char* path : {"/api/missing", "/api/to-inside"}) {
        const BridgeAnswer answer = fetch({{QStringLiteral("url"), url(path)}, {QStringLiteral("method"), QStringLiteral("GET")}});
        ASSERT_TRUE(answer.ok) << path << ": " << answer.error.toStdString();
        EXPECT_EQ(answer.value[QStringLiteral("status")].toInt(), 404) << path;
        EXPECT_EQ(answer.value[QStringLiteral("statusText")].toString(), QStringLiteral("Not Found")) << path;
        EXPECT_EQ(answer.value[QStringLiteral("body")].toString(), QStringLiteral(R"({"error":"creator not found"})")) << path;
    }
}

TEST_F(HttpFetchTest, RefusedUrlsFailAndSendNothing) {
    const QString refused[] = {
        url("/other/echo"),
        server_.origin() + QStringLiteral("@127.0.0.1:%1/api/echo").arg(outside_.port),
        QStringLiteral("http://user@127.0.0.1:%1/api/echo").arg(server_.port),
        outside_.origin() + QStringLiteral("/api/echo"),
        QStringLiteral("https://127.0.0.1:%1/api/echo").arg(server_.port),
    };
    for (const QString& target : refused) {
        const BridgeAnswer answer = fetch({{QStringLiteral("url"), target}, {QStringLiteral("method"), QStringLiteral("GET")}});
        EXPECT_FALSE(answer.ok) << target.toStdString();
        EXPECT_TRUE(answer.error.startsWith(QStringLiteral("url not allowed: "))) << answer.error.toStdString();
    }
    // Zero hits on both servers shows each refusal is decided before any connection is made.
    EXPECT_EQ(server_.hits, 0);
    EXPECT_EQ(outside_.hits, 0);
}

TEST_F(HttpFetchTest, ARedirectOutOfTheAllowListIsNotFollowed) {
    const BridgeAnswer answer = fetch({{QStringLiteral("url"), url("/api/to-outside")}});
    EXPECT_FALSE(answer.ok);
    // The error names the redirect target, and outside_ receiving nothing shows the redirect was
    // stopped before it was sent.
    EXPECT_EQ(answer.error, QStringLiteral("url not allowed: %1/api/echo").arg(outside_.origin()));
    EXPECT_EQ(outside_.hits, 0);
}

TEST_F(HttpFetchTest, TransportFailuresAndBadArgumentsAreClearErrors) {
    const BridgeAnswer slow = fetch({{QStringLiteral("url"), url("/api/slow")}, {QStringLiteral("timeoutMs"), 200}});
    EXPECT_EQ(slow.error, QStringLiteral("request timed out after 200 ms"));

    QNetworkAccessManager network;
    // Relies on nothing listening on port 1, so the connection fails at the transport and comes
    // back as "request failed: ".
    HttpFetch nobody_listening(network, {QStringLiteral("http://127.0.0.1:1/*")});
    const BridgeAnswer refused = call_and_wait(
        [&](FacilityReply reply) { nobody_listening.fetch({{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1/x")}}, std::move(reply)); });
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("request failed: "))) << refused.error.toStdString();

    const struct {
        QJsonObject args;
        const char* error;
    } bad[] = {
        {{}, "argument 'url' must be a string"},
        {{{QStringLiteral("url"), url("/api/echo")}, {QStringLiteral("headers"), QStringLiteral("x")}}, "argument 'headers' must be an object"},
        {{{QStringLiteral("url"), url("/api/echo")}, {QStringLiteral("body"), 5}}, "argument 'body' must be a string"},
        {{{QStringLiteral("url"), url("/api/echo")}, {QStringLiteral("method"), QStringLiteral("GET /x HTTP/1.1\r\n")}},
         "argument 'method' is not an HTTP method"},
    };
    const char* timeout_range = "argument 'timeoutMs' must be a whole number of milliseconds from 1 to 2147483647";
    // 0 and -5 fall below the range, 1.5 is not whole, 2147483648 is one past the largest 32-bit
    // signed int, and 1e300 is far beyond it.
    for (const double ms : {0.0, -5.0, 1.5, 2147483648.0, 1e300}) {
        EXPECT_EQ(fetch({{QStringLiteral("url"), url("/api/echo")}, {QStringLiteral("timeoutMs"), ms}}).error, QString::fromUtf8(timeout_range))
            << ms;
    }
    // Every bad argument is refused before anything is sent, which is why the hit count below
    // stays at one.
    for (const auto& c : bad) EXPECT_EQ(fetch(c.args).error, QString::fromUtf8(c.error));
    EXPECT_EQ(server_.hits, 1);  // only the slow request
}

// HTTP/2 answers (and some servers) carry no reason phrase: the standard one stands in.
TEST(HttpFetchReasonPhrase, IsFilledFromTheStatusWhenTheServerSendsNone) {
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    // The socket is parented to the server, so it is cleaned up with raw at the end of the test.
    QObject::connect(&raw, &QTcpServer::newConnection, &raw, [&raw] {
        QTcpSocket* socket = raw.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // The request is discarded; the canned answer goes out as soon as any request bytes
            // arrive.
            socket->readAll();
            // The status line ends in "503 " with an empty reason phrase, and Content-Length 4
            // with Connection: close frames the body exactly.
            socket->write("HTTP/1.1 503 \r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy");
            socket->disconnectFromHost();
        });
    });
    QNetworkAccessManager network;
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort());
    HttpFetch fetch(network, {origin + QStringLiteral("/*")});
    const BridgeAnswer answer =
        call_and_wait([&](FacilityReply reply) { fetch.fetch({{QStringLiteral("url"), origin + QStringLiteral("/health")}}, std::move(reply)); });
    ASSERT_TRUE(answer.ok) << answer.error.toStdString();
    EXPECT_EQ(answer.value[QStringLiteral("status")].toInt(), 503);
    EXPECT_EQ(answer.value[QStringLiteral("statusText")].toString(), QStringLiteral("Service Unavailable"));
    EXPECT_EQ(answer.value[QStringLiteral("body")].toString(), QStringLiteral("busy"));
}

}  // namespace
}  // namespace pb
