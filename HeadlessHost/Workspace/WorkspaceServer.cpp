// WorkspaceServer.cpp - the workspace's HTTP server.
#include "WorkspaceServer.hpp"

#include "ConnectionThreads.hpp"
#include "Json.hpp"
#include "JsonNesting.hpp"
#include "WorkProgress.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace Headless {

#ifndef FC_WORKSPACE_WEB_DIR
// Used only when the build does not define the directory. Being relative, "web" is looked up from
// the process's working directory.
#define FC_WORKSPACE_WEB_DIR "web"
#endif

std::string DefaultWebDir() {
    return FC_WORKSPACE_WEB_DIR;
}

namespace {

// Connections served at once, each on its thread (event streams and keep-alive connections hold theirs);
// the backlog is how many the kernel keeps waiting for their turn to be accepted.
constexpr std::size_t MaxConnections = 1024;
constexpr int ListenBacklog = 4096;
// An upload's body must arrive within this time, however slowly its bytes trickle in.
constexpr auto UploadDeadline = std::chrono::seconds(120);
constexpr std::size_t MaxLineBytes = 8192;

void Fail(httplib::Response& res, int status, const std::string& problem) {
    res.status = status;
    res.set_content(
        Json{{"error", problem}}.dump(-1, ' ', false, Json::error_handler_t::replace),
        "application/json");
}

// An edit on an element that changed meanwhile, or an open over unsaved changes: 409 with what the page
// needs to ask again (the element as it is now; that the project is unsaved).
void Refused(httplib::Response& res, const LineOutcome& outcome) {
    Json body = {{"error", outcome.problem}, {"unsaved", outcome.unsaved}};
    if (!outcome.current.is_null()) body["current"] = outcome.current;
    res.status = 409;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// The json argument must already be serialized; it is sent as it stands.
void Done(httplib::Response& res, const std::string& json) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json, "application/json");
}

// The name goes between the quotes without escaping, so callers must pass names free of quotes and
// line breaks. The callers here use fixed names or a story number.
void Download(httplib::Response& res, const std::string& body, const std::string& type,
              const std::string& name) {
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_content(body, type);
}

bool IsLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "localhost";
}

bool IsWildcard(const std::string& address) {
    return address == "0.0.0.0" || address == "::";
}

// An IP address literal (no name that DNS could rebind): digits and dots, or [hex and colons].
bool IsAddressLiteral(const std::string& host) {
    // The search starts after the opening bracket, and the first character outside the set must be
    // the closing one. For "[::1]" it stops at index 4, which is size 5 minus 1. A second bracket
    // further in stops it earlier and fails.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

// A query parameter as a whole number in [low, high]; fallback when absent; false when malformed.
bool NumberParam(const httplib::Request& req, const char* key, long long low, long long high,
                 long long fallback, long long* out) {
    *out = fallback;
    // An absent parameter succeeds with the fallback, which is not checked against the range.
    // Callers that require the parameter must test has_param themselves.
    if (!req.has_param(key)) return true;
    const std::string v = req.get_param_value(key);
    // Eighteen characters always fit a long long, so the conversion below cannot overflow.
    if (v.empty() || v.size() > 18 || v.find_first_not_of("-0123456789") != std::string::npos) return false;
    try {
        *out = std::stoll(v);
    } catch (...) {
        // Text such as "-" or "--5" passes the character test but holds no number, so stoll
        // throws; *out then still has the fallback.
        return false;
    }
    return *out >= low && *out <= high;
}

// The body's length as its Content-Length states it; 0 when none is stated, and more than any limit when the
// header is not a plain number.
std::size_t StatedLength(const httplib::Request& req) {
    const std::string v = req.get_header_value("Content-Length");
    if (v.empty()) return 0;
    if (v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(std::stoull(v));
}

// The JSON object of a request's body; false and a 4xx written when there is none.
bool JsonBody(const httplib::Request& req, httplib::Response& res, std::size_t limit, Json* out) {
    if (req.body.size() > limit) {
        Fail(res, 413, "the request is larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        Fail(res, 415, "the body must be JSON (Content-Type: application/json)");
        return false;
    }
    if (JsonNestingPastLimit(req.body) != std::string_view::npos) {
        Fail(res, 400, "the body nests deeper than " + std::to_string(JsonNestingLimit) + " levels");
        return false;
    }
    *out = Json::parse(req.body, nullptr, false);
    if (out->is_discarded() || !out->is_object()) {
        Fail(res, 400, "the body is not a JSON object");
        return false;
    }
    return true;
}

} // namespace

// Only stores the options and references; nothing is read or bound until Start. The queue,
// session, answers and hub must outlive the server, whose request threads use them.
WorkspaceServer::WorkspaceServer(ServerOptions options, HostQueue& queue, WorkspaceSession& session,
                                 PageAnswers& answers, EventHub& hub)
    : options(std::move(options)), queue(queue), session(session), answers(answers), hub(hub) {}

// Stop has to come first: the listener thread stays in listen_after_bind until the server is
// stopped, and a join before that would not return. Destroying a thread that is still joinable
// would end the process.
WorkspaceServer::~WorkspaceServer() {
    Stop();
    if (listener.joinable()) listener.join();
}

std::string WorkspaceServer::Url() const {
    std::string host = IsWildcard(options.listen) ? "127.0.0.1" : options.listen;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port) + "/";
}

// The header must end in this server's port, and what precedes it is matched by name. With port
// 8080, "localhost:8080" leaves "localhost". "localhost:18080" fails because its last five
// characters are "18080", not ":8080", and a bare ":8080" fails for want of a name.
bool WorkspaceServer::HostAllowed(const std::string& hostHeader) const {
    const std::string suffix = ":" + std::to_string(port);
    if (hostHeader.size() <= suffix.size() ||
        hostHeader.compare(hostHeader.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string name = hostHeader.substr(0, hostHeader.size() - suffix.size());
    if (IsLoopback(options.listen)) return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
    // Listening on every interface, the server does not know which of the machine's addresses a
    // page used, so any literal is accepted. Names other than localhost are refused, since DNS
    // could point them here.
    if (IsWildcard(options.listen)) return name == "localhost" || IsAddressLiteral(name);
    return name == options.listen || name == "[" + options.listen + "]";
}

bool WorkspaceServer::Start(std::string* problem) {
    static const std::pair<const char*, const char*> pageFiles[] = {
        {"index.html", "text/html; charset=utf-8"},    {"app.js", "text/javascript; charset=utf-8"},
        {"plan.js", "text/javascript; charset=utf-8"}, {"panels.js", "text/javascript; charset=utf-8"},
        {"style.css", "text/css; charset=utf-8"},      {"bcf.js", "text/javascript; charset=utf-8"},
        {"inspector.js", "text/javascript; charset=utf-8"}, {"rooms.js", "text/javascript; charset=utf-8"},
    };
    for (const auto& [name, type] : pageFiles) {
        const std::filesystem::path path = std::filesystem::path(options.webDir) / name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *problem = path.string() + ": cannot read the page's file";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        files["/" + std::string(name)] = {type, text.str()};
    }
    files["/"] = files["/index.html"];

    std::signal(SIGPIPE, SIG_IGN); // a page that vanished mid-write is a failed write, not the end
    server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new ConnectionThreads(MaxConnections); };
    server->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket = sock;
    });
    server->set_payload_max_length(std::max(options.maxUploadBytes, options.maxRequestBytes));
    server->set_keep_alive_timeout(2);
    Routes();
    if (options.port == 0) {
        port = server->bind_to_any_port(options.listen);
        if (port <= 0) {
            *problem = "cannot listen on " + options.listen + ": no free port";
            return false;
        }
    } else {
        if (!server->bind_to_port(options.listen, options.port)) {
            *problem = "cannot listen on " + options.listen + ":" + std::to_string(options.port) +
                       " (in use, or not an address of this machine)";
            return false;
        }
        port = options.port;
    }
    // The library listens with a backlog of 5, which under a burst of clients leaves connections waiting
    // for the kernel's retries (seconds each); listening again only raises it.
    if (listenSocket >= 0) (void)::listen(listenSocket, ListenBacklog);
    listener = std::thread([this] {
        server->listen_after_bind();
        finished = true;
    });
    return true;
}

void WorkspaceServer::Stop() {
    // Closing the hub makes the event streams end themselves; otherwise their handlers would keep
    // their threads busy while the server tries to stop.
    hub.Close();
    if (server) server->stop();
    // With no listener thread, nothing else would set finished, and Workspace::Run would loop
    // forever.
    if (!listener.joinable()) finished = true;
}

bool WorkspaceServer::Finished() const {
    return finished;
}

namespace {

// An Accept-Encoding value without its Brotli codings.
std::string WithoutBrotli(const std::string& offered) {
    // For example, "gzip, deflate, br" becomes "gzip, deflate". The prefix test also drops a
    // coding with a weight, such as "br;q=0.5".
    std::string kept;
    std::size_t from = 0;
    // The last piece has no comma after it, so its end is set to the size; from then becomes size
    // plus 1 and the loop ends. An empty value gives one empty piece, which is skipped.
    while (from <= offered.size()) {
        std::size_t comma = offered.find(',', from);
        if (comma == std::string::npos) comma = offered.size();
        std::string coding = offered.substr(from, comma - from);
        coding.erase(0, coding.find_first_not_of(' '));
        if (coding.rfind("br", 0) != 0 && !coding.empty()) kept += (kept.empty() ? "" : ", ") + coding;
        from = comma + 1;
    }
    return kept;
}

} // namespace

// The checks every request passes first, and the answer to one that no route takes.
void WorkspaceServer::Guards() {
    httplib::Server& s = *server;

    // Every request: from this workspace's own address (no DNS rebinding) and its own pages (no cross-site
    // requests). Clients that are not browsers send no Origin.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        if (!HostAllowed(host)) {
            Fail(res, 403, "Host \"" + host + "\" is not this workspace's address");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string origin = req.get_header_value("Origin");
        if (req.has_header("Origin") && origin != "http://" + host) {
            Fail(res, 403, "Origin \"" + origin + "\" is not this workspace");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.get_header_value("Sec-Fetch-Site") == "cross-site") {
            Fail(res, 403, "cross-site requests are refused");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Refused before the body is read: only an upload may be large, and a body of unstated length
        // could be of any.
        const std::size_t limit =
            req.path == "/api/upload" ? options.maxUploadBytes : options.maxRequestBytes;
        if (req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
            Fail(res, 411, "a request's body must state its length (Content-Length)");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (StatedLength(req) > limit) {
            Fail(res, 413, "the request is larger than " + std::to_string(limit) + " bytes");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The library compresses Brotli at its highest quality, which takes seconds for a story's plan of
        // thousands of rooms; gzip takes milliseconds. The request is the server's own object, handed to
        // the handlers as const.
        auto& headers = const_cast<httplib::Request&>(req).headers;
        if (auto it = headers.find("Accept-Encoding"); it != headers.end())
            it->second = WithoutBrotli(it->second);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const std::string what = res.status == 404 ? "no such page or request: " + req.method + " " + req.path
                                 : res.status == 413 ? "the request is too large"
                                                     : "the request was refused";
        Fail(res, res.status, what);
        return httplib::Server::HandlerResponse::Handled;
    }));
}

// The server's requests, in groups: the page's files, what the page reads, what it does, what it downloads.
void WorkspaceServer::Routes() {
    Guards();
    PageRoutes();
    ViewRoutes();
    ActionRoutes();
    DownloadRoutes();
}

// The page's own files.
void WorkspaceServer::PageRoutes() {
    httplib::Server& s = *server;
    for (const auto& [path, file] : files) {
        const PageFile* f = &file;
        s.Get(path, [f](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_header(
                "Content-Security-Policy",
                "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'");
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_content(f->body, f->type.c_str());
        });
    }
}

// What the page reads to draw: the state, the plan, a palette row's elements and the live events.
void WorkspaceServer::ViewRoutes() {
    httplib::Server& s = *server;
    s.Get("/api/state", [this](const httplib::Request& req, httplib::Response& res) {
        long long since = 0, links = 0, scriptFrom = 0;
        if (!NumberParam(req, "since", 0, 1LL << 40, 0, &since) ||
            !NumberParam(req, "links", 0, 1, 0, &links) ||
            !NumberParam(req, "scriptFrom", 0, 1LL << 40, 0, &scriptFrom))
            return Fail(res, 400, "since and scriptFrom must be counts and links 0 or 1");
        const std::string page = req.get_param_value("page"), have = req.get_param_value("have");
        if (!page.empty() && !IsPageId(page)) return Fail(res, 400, "page must be the page's own id");
        auto state = queue.Call(
            [this, since, links, scriptFrom, page, have] {
                return session.StateJson(static_cast<std::size_t>(since), links == 1,
                                         static_cast<std::size_t>(scriptFrom), page, have.substr(0, 80));
            },
            Work::Read);
        if (!state) return Fail(res, 503, "the host is busy: too many requests are waiting");
        Done(res, *state);
    });

    s.Get("/api/palette-row", [this](const httplib::Request& req, httplib::Response& res) {
        long long item = 0, row = 0;
        if (!req.has_param("item") || !req.has_param("row") ||
            !NumberParam(req, "item", 1, 32767, 0, &item) || !NumberParam(req, "row", 1, 32767, 0, &row))
            return Fail(res, 400, "item and row must name a row of a palette list");
        auto ids = queue.Call(
            [this, item, row] {
                return session.PaletteRow(static_cast<short>(item), static_cast<short>(row));
            },
            Work::Read);
        if (!ids) return Fail(res, 503, "the host is busy");
        Done(res, *ids);
    });
    s.Get("/api/plan", [this](const httplib::Request& req, httplib::Response& res) {
        long long story = 0, links = 0;
        if (!req.has_param("story") || !NumberParam(req, "story", -32768, 32767, 0, &story) ||
            !NumberParam(req, "links", 0, 1, 0, &links))
            return Fail(res, 400, "story must be a story's index and links 0 or 1");
        auto svg = queue.Call(
            [this, story, links] {
                std::string out;
                return session.PlanSvg(static_cast<short>(story), links == 1, &out) ? out : std::string();
            },
            Work::Read);
        if (!svg) return Fail(res, 503, "the host is busy");
        if (svg->empty()) return Fail(res, 404, "the project has no story " + std::to_string(story));
        Download(res, *svg, "image/svg+xml", "plan-" + std::to_string(story) + ".svg");
    });

    s.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
        const long long ticket = hub.Subscribe(req.remote_addr);
        if (ticket == 0) return Fail(res, 503, "the workspace is stopping");
        res.set_header("Cache-Control", "no-store");
        auto last = std::make_shared<long long>(-1);
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, last, ticket](std::size_t, httplib::DataSink& sink) {
                if (hub.Ended(ticket)) return false; // room made for a newer page
                std::string out;
                if (*last < 0) {
                    // A page that (re)connects learns where things stand: it then loads the state.
                    *last = hub.LastId();
                    Json hello = {{"pending", answers.Pending()}};
                    out = "event: hello\ndata: " +
                          hello.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
                } else {
                    std::vector<PushedEvent> events = hub.WaitAfter(*last, std::chrono::seconds(1));
                    if (hub.Closed()) return false;
                    for (const PushedEvent& e : events) {
                        out += "id: " + std::to_string(e.id) + "\nevent: " + e.type + "\ndata: " + e.data +
                               "\n\n";
                        *last = e.id;
                    }
                    if (out.empty()) out = ": still here\n\n"; // finds out when the page has gone
                }
                return sink.write(out.data(), out.size());
            },
            [this, ticket](bool) { hub.Unsubscribe(ticket); });
    });
}

// What the page does: a script line, an answer, a stop, an upload, a comparison.
void WorkspaceServer::ActionRoutes() {
    httplib::Server& s = *server;
    s.Post("/api/action", [this](const httplib::Request& req, httplib::Response& res) {
        Json body;
        if (!JsonBody(req, res, options.maxRequestBytes, &body)) return;
        if (!body.contains("line") || !body["line"].is_string())
            return Fail(res, 400, "an action needs its script \"line\"");
        const std::string line = body["line"].get<std::string>();
        if (line.size() > MaxLineBytes)
            return Fail(res, 413, "a line of more than " + std::to_string(MaxLineBytes) + " bytes");
        if (line.find_first_of("\r\n") != std::string::npos) return Fail(res, 400, "one line at a time");
        LineSender sender;
        if (body.contains("page") && body["page"].is_string()) sender.page = body["page"].get<std::string>();
        if (body.contains("base")) sender.base = body["base"];
        auto outcome = queue.Call([this, line, sender] { return session.RunLine(line, sender); });
        if (!outcome) return Fail(res, 503, "the host is busy: too many requests are waiting");
        if (outcome->status == 409) return Refused(res, *outcome);
        if (outcome->status != 200) return Fail(res, outcome->status, outcome->problem);
        Done(res, Json{{"ok", true}, {"line", line}, {"message", outcome->message}}.dump(
                      -1, ' ', false, Json::error_handler_t::replace));
    });

    // Asks the long work going on (an import, a render, an export) to stop: it gives up before it changes
    // or writes anything. Not queued: the host thread is busy with that work.
    s.Post("/api/cancel", [](const httplib::Request&, httplib::Response& res) {
        Progress::RequestStop();
        Done(res, "{\"ok\":true}");
    });

    s.Post("/api/answer", [this](const httplib::Request& req, httplib::Response& res) {
        Json body;
        if (!JsonBody(req, res, options.maxRequestBytes, &body)) return;
        const std::string problem = answers.Give(body);
        if (!problem.empty()) return Fail(res, problem.rfind("question ", 0) == 0 ? 409 : 400, problem);
        Done(res, "{\"ok\":true}");
    });

    s.Post("/api/upload", [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& content) { Upload(req, res, content); });

    // "compare with…": an uploaded version (the body), the file the workspace opened, or no more comparing.
    s.Post("/api/compare", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string kind = req.get_param_value("kind");
        if (kind != "project" && kind != "ifc" && kind != "opened" && kind != "none")
            return Fail(res, 400, "kind must be project, ifc, opened or none");
        const std::string name = req.get_param_value("name");
        if (name.size() > 255) return Fail(res, 400, "the file name is longer than 255 bytes");
        if (req.body.size() > options.maxUploadBytes)
            return Fail(res, 413,
                        "the file is larger than " + std::to_string(options.maxUploadBytes) + " bytes");
        const bool upload = kind == "project" || kind == "ifc";
        if (upload && req.get_header_value("Content-Type") != "application/octet-stream")
            return Fail(res, 415, "the file must be sent as application/octet-stream");
        const std::string body = upload ? req.body : std::string();
        auto outcome = queue.Call([this, kind, name, body] { return session.CompareWith(kind, name, body); });
        if (!outcome) return Fail(res, 503, "the host is busy: too many requests are waiting");
        if (outcome->status == 409) return Refused(res, *outcome);
        if (outcome->status != 200) return Fail(res, outcome->status, outcome->problem);
        Done(res, Json{{"ok", true}, {"message", outcome->message}}.dump(
                      -1, ' ', false, Json::error_handler_t::replace));
    });
}

// What the page downloads: the recorded script, the project, the schedule, BCF topics, the report, the IFC.
void WorkspaceServer::DownloadRoutes() {
    httplib::Server& s = *server;
    s.Get("/api/script", [this](const httplib::Request&, httplib::Response& res) {
        auto text = queue.Call([this] { return session.RecordedScript(); }, Work::Read);
        if (!text) return Fail(res, 503, "the host is busy");
        Download(res, *text, "text/plain; charset=utf-8", "session.fcs");
    });
    s.Get("/api/project", [this](const httplib::Request& req, httplib::Response& res) {
        // The page's Save keeps the file: the project counts as saved; other reads leave that as it is.
        const bool saved = req.get_param_value("saved") == "1";
        auto text = queue.Call([this, saved] { return saved ? session.SaveProjectText() : session.ProjectText(); },
                               Work::Read);
        if (!text) return Fail(res, 503, "the host is busy");
        Download(res, *text, "application/json", "project.json");
    });
    s.Get("/api/schedule", [this](const httplib::Request&, httplib::Response& res) {
        auto text = queue.Call([this] { return session.ScheduleText(); }, Work::Read);
        if (!text) return Fail(res, 503, "the host is busy");
        Download(res, *text, "text/csv; charset=utf-8", "schedule.csv");
    });
    s.Get("/api/bcf", [this](const httplib::Request&, httplib::Response& res) {
        auto made = queue.Call(
            [this] {
                std::string bytes, problem;
                return session.BcfArchive(&bytes, &problem) ? std::make_pair(bytes, std::string())
                                                            : std::make_pair(std::string(), problem);
            },
            Work::Read);
        if (!made) return Fail(res, 503, "the host is busy");
        if (!made->second.empty()) return Fail(res, 500, "bcf: " + made->second);
        Download(res, made->first, "application/octet-stream", "topics.bcf");
    });
    s.Get("/api/report", [this](const httplib::Request&, httplib::Response& res) {
        auto text = queue.Call([this] { return session.ReportText(); }, Work::Read);
        if (!text) return Fail(res, 503, "the host is busy");
        Download(res, *text, "text/plain; charset=utf-8", "report.txt");
    });
    s.Get("/api/workbook", [this](const httplib::Request&, httplib::Response& res) {
        struct Book {
            bool ok = false;
            std::string bytes, name, problem;
        };
        auto out = queue.Call(
            [this] {
                Book b;
                b.ok = session.AreaWorkbookBytes(&b.bytes, &b.name, &b.problem);
                return b;
            },
            Work::Read);
        if (!out) return Fail(res, 503, "the host is busy");
        if (!out->ok) return Fail(res, 500, "workbook: " + out->problem);
        Download(res, out->bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", out->name);
    });
    s.Get("/api/ifc", [this](const httplib::Request&, httplib::Response& res) {
        struct Export {
            bool ok = false;
            std::string text, name, problem;
        };
        auto out = queue.Call(
            [this] {
                Export e;
                e.ok = session.IfcExport(&e.text, &e.name, &e.problem);
                return e;
            },
            Work::Read);
        if (!out) return Fail(res, 503, "the host is busy");
        if (!out->ok) return Fail(res, 404, out->problem);
        Download(res, out->text, "application/x-step", out->name);
    });
}

// One upload at a time, read here rather than by the library so that a second is answered at once without
// its body; the body goes to the host thread without a copy, within a deadline for its arrival.
void WorkspaceServer::Upload(const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& content) {
    const std::string kind = req.get_param_value("kind");
    if (kind != "project" && kind != "ifc" && kind != "bcf")
        return Fail(res, 400, "kind must be project, ifc or bcf");
    const std::string name = req.get_param_value("name");
    if (name.size() > 255) return Fail(res, 400, "the file name is longer than 255 bytes");
    if (req.get_header_value("Content-Type") != "application/octet-stream")
        return Fail(res, 415, "the file must be sent as application/octet-stream");
    if (uploading.exchange(true))
        return Fail(res, 503, "another file is being uploaded; try again when it is in");
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{uploading};
    const auto deadline = std::chrono::steady_clock::now() + UploadDeadline;
    std::string body;
    body.reserve(std::min<std::size_t>(StatedLength(req), options.maxUploadBytes));
    bool late = false, large = false;
    const bool read = content([&](const char* data, std::size_t length) {
        if (body.size() + length > options.maxUploadBytes) return !(large = true);
        if (std::chrono::steady_clock::now() > deadline) return !(late = true);
        body.append(data, length);
        return true;
    });
    if (large)
        return Fail(res, 413, "the file is larger than " + std::to_string(options.maxUploadBytes) + " bytes");
    if (late)
        return Fail(res, 408,
                    "the file did not arrive within " + std::to_string(UploadDeadline.count()) + " seconds");
    if (!read) return Fail(res, 400, "the file did not arrive whole");
    const bool discard = req.get_param_value("discard") == "1";
    auto outcome = queue.Call([this, &name, &body, &kind, discard] {
        return kind == "bcf" ? session.ReadBcfUpload(name, body)
                             : session.OpenUpload(name, body, kind == "ifc", discard);
    });
    if (!outcome) return Fail(res, 503, "the host is busy: too many requests are waiting");
    if (outcome->status == 409) return Refused(res, *outcome);
    if (outcome->status != 200) return Fail(res, outcome->status, outcome->problem);
    Done(res, "{\"ok\":true}");
}

} // namespace Headless
