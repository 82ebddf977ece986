/*
 * Runs a PulseAudio daemon as a child process and questions servers through short-lived libpulse
 * connections. Starting writes a script, spawns the daemon with its own environment, then polls
 * its socket until a connection succeeds, the child exits or time runs out. The process id is the
 * state that the lifecycle methods share: it is positive only while there is a child to signal and
 * reap. The query functions need no server object, just an address; each builds its own main loop
 * and context, sends its requests, and runs the loop until the count of outstanding replies is
 * zero.
 */
#include "support/pulse_server.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/volume.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace albrisa::test {

namespace {

// Probes by connecting, since a socket file left behind by a killed server still exists but
// refuses connections. The address is zeroed and the copy stops one byte short, so the path stays
// terminated.
bool answers(const std::filesystem::path& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One synchronous round of introspection questions.
struct Query {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    std::vector<SeenStream> streams;
    std::vector<std::uint32_t> sinkIndices; // of each stream
    std::map<std::uint32_t, std::string> sinks;
    std::vector<SeenSink> sinkList;
    int pending = 0;
    bool succeeded = false;
    ~Query() {
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_mainloop_free(loop);
    }
    // Runs the loop until `done` holds, for at most ten seconds.
    template <typename Done> bool run(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Iterating without blocking lets the deadline be checked even when the server is
            // silent; the short sleep keeps the loop from spinning.
            if (std::chrono::steady_clock::now() > deadline ||
                pa_mainloop_iterate(loop, 0, nullptr) < 0) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool connect(const std::string& server) {
        context = pa_context_new(pa_mainloop_get_api(loop), "albrisa audio test");
        // A failed or terminated context counts as settled too, so a refused connection ends the
        // wait early instead of using up the ten seconds. The state is therefore checked once more
        // below to tell ready from failed.
        const auto settled = [this] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        return pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
               run(settled) && pa_context_get_state(context) == PA_CONTEXT_READY;
    }
    // Asks for every sink, counted in `pending`.
    void askSinks() {
        ++pending;
        // Dropping the operation reference does not cancel the request. The callback runs once per
        // sink, then once more with a nonzero eol and no sink info, and that last call lowers the
        // count.
        pa_operation_unref(pa_context_get_sink_info_list(
            context,
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol != 0) {
                    --q->pending;
                    return;
                }
                q->sinks[info->index] = info->name;
                // The volume is scaled so that PA_VOLUME_NORM becomes 1; half of that value reads
                // as 0.5.
                q->sinkList.push_back({info->name,
                                       static_cast<float>(pa_cvolume_avg(&info->volume)) /
                                           static_cast<float>(PA_VOLUME_NORM),
                                       info->mute != 0});
            },
            this));
    }
};

} // namespace

PulseServer::PulseServer(std::filesystem::path directory)
    : directory_(std::move(directory)), socket_(directory_ / "native") {
    for (const char* folder : {"runtime", "home", "config"}) {
        std::filesystem::create_directories(directory_ / folder);
    }
    // Replaces whatever mode the umask gave: PulseAudio expects a runtime directory that belongs
    // to its user alone.
    std::filesystem::permissions(directory_ / "runtime", std::filesystem::perms::owner_all);
}

PulseServer::~PulseServer() {
    kill();
}

std::string PulseServer::address() const {
    return "unix:" + socket_.string();
}

bool PulseServer::start() {
    // Ends an earlier child first, because one process id is all that is kept; this also lets a
    // test restart the server on the same socket path.
    kill();
    const std::filesystem::path binary = "/usr/bin/pulseaudio";
    if (!std::filesystem::exists(binary)) {
        failure_ = "pulseaudio is not installed";
        return false;
    }
    // A startup script rather than -L options: it can also choose the default sink. Without
    // rewinds a null sink lets a drained stream go as soon as it has taken its data.
    const std::filesystem::path script = directory_ / "server.pa";
    {
        // The inner scope closes the stream, so the script is fully on disk before the daemon
        // reads it.
        std::ofstream out(script);
        out << "load-module module-native-protocol-unix auth-anonymous=1 socket="
            << socket_.string() << "\n"
            << "load-module module-null-sink sink_name=headphones rate=44100 norewinds=1"
               " sink_properties=device.form_factor=headphone\n"
            << "load-module module-null-sink sink_name=speaker rate=44100 norewinds=1"
               " sink_properties=device.form_factor=internal\n"
            << "set-default-sink speaker\n";
    }
    // "-n" skips the default script, leaving the one given by "-F". Staying in the foreground
    // makes the spawned process the server itself, so its id can be signalled and waited for. A
    // negative idle time keeps it alive between clients.
    std::vector<std::string> arguments{binary.string(),
                                       "-n",
                                       "--daemonize=no",
                                       "--exit-idle-time=-1",
                                       "--disable-shm=yes",
                                       "--use-pid-file=no",
                                       "--realtime=no",
                                       "--high-priority=no",
                                       "--disallow-exit=yes",
                                       "--log-target=stderr",
                                       "-F",
                                       script.string()};
    // This list replaces the inherited environment entirely, so PULSE_ variables set in the test
    // process do not reach the server.
    std::vector<std::string> environment{
        "PATH=/usr/bin:/bin",
        "HOME=" + (directory_ / "home").string(),
        "XDG_RUNTIME_DIR=" + (directory_ / "runtime").string(),
        "XDG_CONFIG_HOME=" + (directory_ / "config").string(),
        "PULSE_RUNTIME_PATH=" + (directory_ / "runtime").string(),
        "PULSE_STATE_PATH=" + (directory_ / "runtime").string(),
        // No session bus: the server must not reach the machine's desktop.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (directory_ / "no-bus").string(),
    };
    // The pointers refer into the strings above, so neither vector of strings may change before
    // the spawn. Both arrays need a closing null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const std::filesystem::path log = directory_ / "server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of earlier starts, so a failure text can include it. Standard
    // error is duplicated from standard output, which must be opened first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned =
        posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and the process id is unspecified after a
    // failure, hence the reset.
    if (spawned != 0) {
        pid_ = -1;
        failure_ = std::string("cannot start pulseaudio: ") + std::strerror(spawned);
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this gives 0 while the child runs. A match means the child has been reaped,
        // so its id must be forgotten before the system reuses it.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "pulseaudio exited at start: " + fileText(log);
            return false;
        }
        if (answers(socket_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill();
    failure_ = "pulseaudio did not open its socket: " + fileText(log);
    return false;
}

bool PulseServer::pause(bool paused) {
    // The check matters because a process id of -1 would send the signal to every process this
    // user may signal.
    return pid_ > 0 && ::kill(pid_, paused ? SIGSTOP : SIGCONT) == 0;
}

void PulseServer::kill() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    // SIGKILL also ends a server paused by SIGSTOP. The blocking wait reaps it, so once this
    // returns the process is gone and start() can run again.
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::vector<SeenStream> seenStreams(const std::string& server) {
    Query query;

    if (!query.connect(server)) {
        return {};
    }
    // Both requests travel in the same round: the count reaches 2, and each list's closing call
    // takes one off.
    query.askSinks();
    // The server merges the client's properties (application.name) into the stream's.
    ++query.pending;
    pa_operation_unref(pa_context_get_sink_input_info_list(
        query.context,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
            auto* q = static_cast<Query*>(data);
            if (eol != 0) {
                --q->pending;
                return;
            }
            SeenStream stream;
            stream.name = info->name != nullptr ? info->name : "";
            void* state = nullptr;
            while (const char* key = pa_proplist_iterate(info->proplist, &state)) {
                // Values that are not text give null here and are left out.
                if (const char* value = pa_proplist_gets(info->proplist, key)) {
                    stream.properties[key] = value;
                }
            }
            stream.rate = info->sample_spec.rate;
            stream.channels = info->sample_spec.channels;
            q->streams.push_back(std::move(stream));
            // Pushed together with the stream, so equal positions in the two vectors belong
            // together. The name is looked up later, as the sink list may not be complete yet.
            q->sinkIndices.push_back(info->sink);
        },
        &query));
    if (!query.run([&] { return query.pending == 0; })) {
        return {};
    }
    for (std::size_t i = 0; i < query.streams.size(); ++i) {
        // An index with no listed sink yields an empty name.
        query.streams[i].sink = query.sinks[query.sinkIndices[i]];
    }
    return query.streams;
}

std::vector<SeenSink> seenSinks(const std::string& server) {
    Query query;
    if (!query.connect(server)) {
        return {};
    }
    query.askSinks();
    if (!query.run([&] { return query.pending == 0; })) {
        return {};
    }
    return query.sinkList;
}

bool setDefaultSink(const std::string& server, const std::string& sink) {
    Query query;
    if (!query.connect(server)) {
        return false;
    }
    query.pending = 1;
    pa_operation_unref(pa_context_set_default_sink(
        query.context, sink.c_str(),
        [](pa_context*, int success, void* data) {
            auto* q = static_cast<Query*>(data);
            q->succeeded = success != 0;
            --q->pending;
        },
        &query));
    // True needs both a reply in time and the server's consent; a timeout leaves the result false.
    return query.run([&] { return query.pending == 0; }) && query.succeeded;
}

} // namespace albrisa::test
