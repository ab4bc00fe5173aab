#include "http_server.h"

#include <sys/socket.h>

namespace pb::service {

HttpServer::HttpServer()
{
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

void HttpServer::raise_listen_backlog()
{
    // Listening again on a listening socket only changes its backlog.
    ::listen(svr_sock_, SOMAXCONN);
}

}  // namespace pb::service
