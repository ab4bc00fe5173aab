#pragma once

#include <httplib.h>

namespace pb::service {

// cpp-httplib 0.11's server with two socket defaults corrected:
// - it sets SO_REUSEPORT, which lets a second process bind a port already in use and take
//   part of its requests; this one only reuses addresses;
// - it listens with a backlog of 5, so a burst of new connections (a few dozen clients
//   reconnecting) overflows the accept queue and clients fail reading their answer.
class HttpServer : public httplib::Server {
public:
    HttpServer();
    // Call after binding.
    void raise_listen_backlog();
};

}  // namespace pb::service
