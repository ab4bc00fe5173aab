#include "harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pb::service::testing {
namespace {

// A burst of new connections must all be queued while the server is busy: with
// cpp-httplib's own backlog of 5 the kernel drops the rest and clients fail.
TEST(HttpServer, QueuesABurstOfConnectionsBeforeAccepting)
{
    TempDir dir;
    ServiceOptions options;
    options.data_dir = dir.path();
    options.log = [](std::string_view) {};
    Service service(std::move(options));
    const int port = service.bind("127.0.0.1", 0);  // bound and listening, nothing accepted yet

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> sockets;
    for (int i = 0; i < 40; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        sockets.push_back({fd, POLLOUT, 0});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    poll(sockets.data(), sockets.size(), 0);
    int connected = 0;
    for (const pollfd& p : sockets) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        connected += (p.revents & POLLOUT) && error == 0 ? 1 : 0;
        close(p.fd);
    }
    EXPECT_EQ(connected, 40);
}

}  // namespace
}  // namespace pb::service::testing
