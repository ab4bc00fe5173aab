// /suggest throughput and latency of parleybird-service on loopback, beside a bare
// cpp-httplib endpoint measured in the same run. Prints figures; it is not a test.
#include "http_server.h"
#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The bare server and every Instance get this many workers, so the bare row is measured with the
// same pool size as the service rows.
constexpr int server_threads = 16;
// Caps each measure call, so a run that hits it reports fewer requests than asked for; rates use
// the time actually taken, so they stay comparable.
constexpr auto time_limit = std::chrono::seconds(10);

// requests counts every latency sample, failed ones included, so the rate and the percentiles
// cover failures too.
struct Figures {
    std::size_t requests = 0;
    std::size_t failures = 0;
    double seconds = 0;
    double p50_ms = 0, p90_ms = 0, p99_ms = 0;
    // This process's CPU time (clients and service together) per request: steadier than
    // the rate on a shared machine, since it does not count time spent waiting for a core.
    double cpu_us_per_request = 0;
    // A zero duration gives a rate of 0 rather than a division by zero.
    double per_second() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

// getrusage with RUSAGE_SELF sums user and system time over all of this process's threads, here in
// microseconds.
double process_cpu_us()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// The input must already be sorted; the index rounds to the nearest sample. With 1000 samples and
// p = 0.99: 0.99 * 999 + 0.5 = 989.51, which truncates to index 989. An empty set answers 0.
double percentile(std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

// `clients` threads, each with its own keep-alive connection to one of the ports in turn
// (as a load balancer would spread them), share `total` requests (and stop at the time
// limit, whichever comes first).
Figures measure(const std::vector<int>& ports, const std::string& key, const std::string& creator, int clients,
                std::size_t total)
{
    // The shared ticket counter: each post-increment returns a distinct index, so every index
    // below total is sent at most once across all threads.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failures{0};
    // One vector per thread, so pushing needs no lock; they are merged only after every thread has
    // joined.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    const double cpu_start = process_cpu_us();
    const auto start = Clock::now();
    const auto deadline = start + time_limit;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Client c uses ports[c % size]: with two ports and 32 clients, each instance gets 16
            // connections.
            httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const httplib::Headers headers = {{"Authorization", "Bearer " + key}};
            const char* messages[] = {"hey you", "you look amazing", "what are you up to?", "send me a pic",
                                      "good night", "work was long today", "do you like movies?", "hi gorgeous"};
            // The deadline is checked before each request, so one that has already started still
            // finishes and is counted.
            for (std::size_t i = next++; i < total && Clock::now() < deadline; i = next++) {
                // Bodies cycle over 64 fan ids and 8 messages, so the service sees repeated fans
                // rather than one new fan per request.
                const std::string body = Json{{"creator_id", creator},
                                              {"fan_id", "fan_" + std::to_string(i % 64)},
                                              {"fan_message", messages[i % 8]},
                                              {"n", 3}}
                                             .dump();
                const auto t0 = Clock::now();
                const auto res = client.Post("/suggest", headers, body, "application/json");
                const auto t1 = Clock::now();
                // No response at all (a connection error) or any status other than 200 counts as a
                // failure; its latency is still recorded.
                if (!res || res->status != 200)
                    ++failures;
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    // Every thread must finish before its latency vector is read below.
    for (std::thread& t : threads)
        t.join();
    Figures f;
    // Wall time is taken after the joins, so thread start-up and the last requests' tails are
    // included.
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu_us = process_cpu_us() - cpu_start;
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    f.failures = failures;
    // Guards the case where no request was made before the deadline.
    f.cpu_us_per_request = f.requests > 0 ? cpu_us / static_cast<double>(f.requests) : 0;
    f.p50_ms = percentile(all, 0.50);
    f.p90_ms = percentile(all, 0.90);
    f.p99_ms = percentile(all, 0.99);
    return f;
}

void print_row(const char* target, int clients, const Figures& f)
{
    // Columns follow the header printed in main.
    std::printf("%-14s %7d %8zu %8zu %9.0f %8.3f %8.3f %8.3f %10.0f\n", target, clients, f.requests, f.failures,
                f.per_second(), f.p50_ms, f.p90_ms, f.p99_ms, f.cpu_us_per_request);
}

// The service running in this process on an ephemeral port.
class Instance {
public:
    // Binding port 0 lets the system pick a free port; bind returns it before run starts on its
    // own thread, so the port is known as soon as the constructor returns. The log sink discards
    // everything so printing does not skew the figures.
    Instance(const std::filesystem::path& data_dir, const std::string& database_url, const std::string& sealing_key)
    {
        pb::service::ServiceOptions options;
        options.data_dir = data_dir;
        options.database_url = database_url;
        options.sealing_key = sealing_key;
        options.log = [](std::string_view) {};
        options.threads = server_threads;
        service_ = std::make_unique<pb::service::Service>(std::move(options));
        port_ = service_->bind("127.0.0.1", 0);
        thread_ = std::thread([this] { service_->run(); });
    }
    // Stops the service before joining the thread that runs it.
    ~Instance()
    {
        service_->stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    std::unique_ptr<pb::service::Service> service_;
    int port_ = 0;
    std::thread thread_;
};

// A new account with the benchmark's creator; answers its key.
std::string prepare_account(int port)
{
    // Registers without credentials, then adds the creator "gfe_bench" that every measured request
    // names, using the new key.
    httplib::Client setup("127.0.0.1", port);
    const auto registered = setup.Post("/register", R"({"name":null})", "application/json");
    const std::string key = Json::parse(registered->body)["api_key"];
    const Json creator = {{"id", "gfe_bench"},
                          {"name", "Bench"},
                          {"voice_traits", "lowercase, warm, calls him babe, 8-18 words"},
                          {"banned_words", "wife"}};
    setup.Post("/creators", {{"Authorization", "Bearer " + key}}, creator.dump(), "application/json");
    return key;
}

// The key is registered only through the first port; for two instances, both were started with the
// same database URL.
struct Target {
    std::string name;
    std::vector<int> ports;
    std::string key;
};

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    // mkdtemp rewrites the trailing X's in place, so the string's own buffer is passed.
    std::string dir_pattern = (fs::temp_directory_path() / "pb-service-bench-XXXXXX").string();
    if (!mkdtemp(dir_pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = dir_pattern;
    // A PostgreSQL server of the benchmark's own (bench/run.sh starts one); without it,
    // SQLite only.
    const char* postgres_env = std::getenv("PB_BENCH_POSTGRES_URL");
    const std::string postgres_url = postgres_env ? postgres_env : "";
    // A fixed 32-byte key, passed only to the PostgreSQL instances; the SQLite instance gets an
    // empty one.
    const std::string sealing_key(32, 'b');

    // Becomes 1 if any measured run (not a warm-up) had a failure; it is the process's exit code.
    int status = 0;
    {
        // The floor: the same library and thread pool answering a fixed body.
        pb::service::HttpServer bare;
        // Replaces the task queue so the bare server runs the same number of workers as each
        // Instance.
        bare.new_task_queue = [] { return new httplib::ThreadPool(server_threads); };
        bare.set_tcp_nodelay(true);
        const std::string canned =
            R"({"suggestion_id":"sg_0","variants":[{"id":"sg_0-0","text":"hey"}],"confidence":0.9})";
        bare.Post("/suggest", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(canned, "application/json");
        });
        // An ephemeral port like the instances'; listening then runs on its own thread while main
        // drives the clients.
        const int bare_port = bare.bind_to_any_port("127.0.0.1");
        bare.raise_listen_backlog();
        std::thread bare_thread([&] { bare.listen_after_bind(); });

        std::vector<std::unique_ptr<Instance>> instances;
        // Each instance gets its own data subdirectory inside the temporary directory.
        instances.push_back(std::make_unique<Instance>(dir / "sqlite", "", ""));
        std::vector<Target> targets = {{"sqlite", {instances.back()->port()}, ""}};
        if (!postgres_url.empty()) {
            instances.push_back(std::make_unique<Instance>(dir / "pg1", postgres_url, sealing_key));
            const int first = instances.back()->port();
            instances.push_back(std::make_unique<Instance>(dir / "pg2", postgres_url, sealing_key));
            targets.push_back({"postgresql", {first}, ""});
            targets.push_back({"2x postgresql", {first, instances.back()->port()}, ""});
        }
        for (Target& t : targets)
            t.key = prepare_account(t.ports.front());

        std::printf("parleybird-service /suggest on loopback, %d server threads per instance, offline composer\n",
                    server_threads);
        std::printf("sqlite: WAL, reads on a pool of connections, one writer committing in groups; postgresql: %s\n",
                    postgres_url.empty() ? "not measured (set PB_BENCH_POSTGRES_URL; bench/run.sh starts a server)"
                                         : "one server, a pool of connections per instance");
        std::printf("cpu us/req: this process's CPU time per request, clients and service together (not the "
                    "PostgreSQL server's)\n");
        std::printf("%-14s %7s %8s %8s %9s %8s %8s %8s %10s\n", "target", "clients", "requests", "failures", "req/s",
                    "p50 ms", "p90 ms", "p99 ms", "cpu us/req");
        // Each client count runs bare first, then every target, so each ratio compares figures
        // taken back to back.
        for (const int clients : {1, 32}) {
            const std::size_t total = clients == 1 ? 3000 : 12000;
            // 100 requests whose figures are thrown away, so connection set-up and first-use costs
            // stay out of the measured run.
            measure({bare_port}, "", "gfe_bench", clients, 100);  // warm-up
            const Figures b = measure({bare_port}, "", "gfe_bench", clients, total);
            print_row("bare", clients, b);
            status |= b.failures > 0 ? 1 : 0;
            for (const Target& t : targets) {
                measure(t.ports, t.key, "gfe_bench", clients, 100);
                const Figures s = measure(t.ports, t.key, "gfe_bench", clients, total);
                print_row(t.name.c_str(), clients, s);
                std::printf("  ratio %s/bare at %d client(s): throughput %.2f, p50 %.2fx, p99 %.2fx\n", t.name.c_str(),
                            clients, s.per_second() / b.per_second(), s.p50_ms / b.p50_ms, s.p99_ms / b.p99_ms);
                // For example, with bare at 20000 req/s, SQLite meets the goal at 10000 req/s or
                // more with a p99 of 20 ms or less.
                if (clients == 32 && t.name == "sqlite")
                    std::printf("  goal on sqlite at 32 clients (>= 0.50x the bare rate, p99 <= 20 ms): %s\n",
                                s.per_second() >= 0.5 * b.per_second() && s.p99_ms <= 20.0 ? "met" : "NOT met");
                status |= s.failures > 0 ? 1 : 0;
            }
        }

        // Destroying the instances stops their services first; the bare server stops next, and its
        // thread is joined before the scope ends.
        instances.clear();
        bare.stop();
        bare_thread.join();
    }
    // The error_code overload keeps a failed cleanup from throwing; it does not change the exit
    // status.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
