#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A real HTTP server on 127.0.0.1 for the client tests, on a free port, serving:
//   /text            "hello"
//   /status/<n>      status n with the body "status <n>"
//   /empty           200 with no body
//   /big             5 MiB of every byte value (bigBody())
//   /seq/<n>         records n, flags overlap with another /seq request, answers "seq <n>"
//   /hold            answers "released" once release() is called (bounded by 10 s)
//   /echo            answers the method, the X-Probe header and the body it received
class HttpTestServer {
public:
    HttpTestServer() {
        _server.Get("/text",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        _server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        _server.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/octet-stream");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            const std::vector<char>& body = bigBody();
            res.set_content(std::string(body.begin(), body.end()), "application/octet-stream");
        });
        _server.Get(R"(/seq/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (_inSeq.fetch_add(1) != 0) _overlap = true;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _seqOrder.push_back(std::stoi(req.matches[1]));
            }
            // Keeps each request open long enough that a client running two at once is caught.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            _inSeq.fetch_sub(1);
            res.set_content("seq " + std::string(req.matches[1]), "text/plain");
        });
        _server.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(_mutex);
            ++_holding;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _released; });
            res.set_content("released", "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + "|" + req.get_header_value("X-Probe") + "|" + req.body, "text/plain");
        };
        _server.Get("/echo", echo);
        _server.Post("/echo", echo);

        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Bound and listening already: connections made before the accept loop runs wait in the
        // backlog. Stopping, though, needs the loop to be running.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }

    ~HttpTestServer() {
        release();
        _server.stop();
        _thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

    // Lets every /hold request answer.
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

    // Waits (at most 10 s) until `count` /hold requests have arrived.
    bool waitForHolding(int count) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _holding >= count; });
    }

    int holding() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _holding;
    }

    std::vector<int> seqOrder() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seqOrder;
    }
    bool sawOverlap() const { return _overlap; }

    static const std::vector<char>& bigBody() {
        static const std::vector<char> body = [] {
            std::vector<char> bytes(5u << 20);
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
            return bytes;
        }();
        return body;
    }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _released = false;
    int _holding = 0;
    std::vector<int> _seqOrder;
    std::atomic<int> _inSeq{0};
    std::atomic<bool> _overlap{false};
};
