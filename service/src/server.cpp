/*
 * Assembles the service. Parts builds the clock, log, data folder, store, sealing key, secret box,
 * provider config, drafter, password hash and API context in declaration order, and later members
 * use earlier ones. The Service constructor then sets up the HTTP server's thread pool, body
 * limit, TCP options, request logging and error handlers, and registers the route groups. bind,
 * run and stop forward to that server. Each request's start time is kept per thread so the logger
 * can report its duration.
 */
#include "server.h"

#include "api.h"
#include "http_server.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

namespace pb::service {
namespace {

// 1 << 20 is 1 MiB (1,048,576 bytes). httplib refuses larger bodies, and reason() words that
// status as 413.
constexpr std::size_t max_body_bytes = 1 << 20;

LogSink stderr_log()
{
    // The mutex is shared by every copy of the sink, so lines written from different request
    // threads do not interleave.
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](std::string_view line) {
        std::lock_guard lock(*mutex);
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
}

std::filesystem::path prepared_data_dir(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // create_directories reports false, with no error, for a folder that already exists, so its
    // permissions are left as they are.
    const bool created = fs::create_directories(dir, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder " + dir.string() + ": " + ec.message());
    // Only a folder of our own is made private; an existing one is the operator's choice.
    if (created)
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

DatabaseUrl database_url(const ServiceOptions& o, const std::filesystem::path& data_dir)
{
    // With no database URL given, an SQLite file in the data folder is used.
    if (o.database_url.empty())
        return parse_database_url("sqlite:" + (data_dir / "service.db").string());
    return parse_database_url(o.database_url);
}

std::string sealing_key(ServiceOptions& o, const std::filesystem::path& data_dir)
{
    if (o.sealing_key.empty())
        return load_or_create_key_file(data_dir / "secret.key");
    // std::exchange empties the option, so the returned string is the only copy, and SecretBox
    // later wipes it.
    return std::exchange(o.sealing_key, std::string());
}

std::string_view reason(int status)
{
    switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request body too large";
    default: return "request failed";
    }
}

// When each request started, for the log line (a request runs on one thread).
thread_local std::chrono::steady_clock::time_point request_start;

}  // namespace

// Member order matters. The initializers read data_dir, store, key and box, which are all declared
// earlier, and key comes before box so the box can take and wipe it. o is non-const because the
// sealing key and the provider settings are moved out of it. server is declared last, so it is
// destroyed first, before the API context and the store its handlers use.
struct Service::Parts {
    explicit Parts(ServiceOptions& o)
        : clock(o.clock ? o.clock : std::make_shared<SystemWallClock>()),
          log(o.log ? o.log : stderr_log()),
          data_dir(prepared_data_dir(o.data_dir)),
          store(database_url(o, data_dir), static_cast<std::size_t>(o.threads)),
          key(sealing_key(o, data_dir)),
          box(key),
          provider(store, box, std::move(o.provider)),
          drafter(log),
          password(o.operator_password.empty() ? PasswordHash() : PasswordHash(o.operator_password)),
          api{store, *clock, provider, drafter, password, log}
    {
    }

    std::shared_ptr<const WallClock> clock;
    LogSink log;
    std::filesystem::path data_dir;
    Store store;
    std::string key;  // empty once the box holds it
    SecretBox box;
    ProviderConfig provider;
    Drafter drafter;
    PasswordHash password;
    ApiContext api;
    HttpServer server;
};

Service::Service(ServiceOptions options)
{
    // libsodium must be initialized before Parts, since creating the key file and the SecretBox
    // both call into it.
    init_sodium();
    parts_ = std::make_unique<Parts>(options);
    HttpServer& server = parts_->server;
    const int threads = options.threads;
    // httplib takes ownership of the pool returned here. The thread count is the same one the
    // store was given.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server.set_payload_max_length(max_body_bytes);
    // Small JSON answers: without this, Nagle's algorithm and delayed ACKs add ~40 ms.
    server.set_tcp_nodelay(true);

    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        request_start = std::chrono::steady_clock::now();
        // Unhandled lets routing go on after the start time is recorded.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Paths only: a query string or a body could carry a key.
    LogSink log = parts_->log;
    // Produces lines such as "GET /x 200 3.4 ms". The 64-byte buffer holds the status and the
    // time.
    server.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request_start).count();
        char line[64];
        std::snprintf(line, sizeof line, " %d %.1f ms", res.status, ms);
        std::string path = req.path;
        // A decoded path may hold control characters; the log stays one line per request.
        for (char& c : path) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        }
        log(req.method + " " + path + line);
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
            // A body already set by a route is left alone, so only bare statuses get the generic
            // JSON error.
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            send_json(res, res.status, {{"error", reason(res.status)}});
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        // Every exception becomes a 500 with a fixed text, and nothing from the exception reaches
        // the client.
        send_json(res, 500, {{"error", "internal error"}});
    });

    ApiContext& api = parts_->api;
    add_account_routes(server, api);
    add_config_routes(server, api);
    add_creator_routes(server, api);
    add_suggest_routes(server, api);
    add_winback_routes(server, api);
}

Service::~Service()
{
    // Stopping the server before Parts is destroyed ends the handlers' work while the store and
    // the API context still exist.
    stop();
}

int Service::bind(const std::string& host, int port)
{
    HttpServer& server = parts_->server;
    // Port 0 asks the system for any free port, and that port is returned. bind_to_any_port gives
    // -1 on failure, so bound > 0 covers both paths.
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound > 0) {
        server.raise_listen_backlog();
        return bound;
    }
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                             " (address in use or not available)");
}

bool Service::run()
{
    // Blocks until stop() is called, and then returns whether listening ended cleanly.
    return parts_->server.listen_after_bind();
}

void Service::stop()
{
    parts_->server.stop();
}

std::string Service::database() const
{
    return parts_->store.description();
}

}  // namespace pb::service
