// Start-up time and idle cost of the built program, on both hosts.
//
// Real host: the game runs from a copy of its folder under a virtual X
// server of its own (black root, no cursor, framebuffer in a file). The
// start-up time is from just before the program is started to the first
// picture on the screen: the first lit pixels of the title (its fade-in
// begins black, so this is the title's second frame). The CPU time per
// presented frame is taken over a few seconds of the title once it has
// settled, from /proc (every thread of the game, the music's included),
// with the frames counted by present_counter preloaded into the game, which
// also counts the screen updates (a frame that shows the same picture again
// needs none). The X server's own CPU time per frame is shown beside it. The picture on the screen is compared with
// the headless host's picture of the same title, in a window and in full
// screen on a larger desktop.
//
// Headless host (GAME_HOST=headless): the start-up time is to the capture
// of frame 1 (the title's first frame); the CPU time per frame is the
// difference between a run of 601 frames and one of 1, over 600 frames.
//
// startup_bench [--runs N] [--seconds S] [--no-real] [--no-headless]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Env = std::map<std::string, std::string>; // empty value: unset

uint64_t NowNs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
double Ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// --- processes -------------------------------------------------------------------------

pid_t Spawn(const fs::path& dir, const std::vector<std::string>& args, const Env& env, int keepFd = -1) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : env) {
        if (v.empty()) ::unsetenv(k.c_str());
        else ::setenv(k.c_str(), v.c_str(), 1);
    }
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    if (!std::getenv("STARTUP_BENCH_VERBOSE")) {
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) ::close(fd);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    _exit(127);
}

bool Alive(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Ends a child and waits for it; its resource use when asked.
void Stop(pid_t pid, rusage* use = nullptr) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        rusage r{};
        if (::wait4(pid, &status, WNOHANG, &r) == pid) {
            if (use) *use = r;
            return;
        }
        SleepMs(10);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    rusage r{};
    ::wait4(pid, &status, 0, &r);
    if (use) *use = r;
}

// User plus system time of a running process (all its threads, also those
// that have ended), in milliseconds.
double CpuMs(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double RusageMs(const rusage& r) {
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(r.ru_utime) + ms(r.ru_stime);
}

// --- the game folder -------------------------------------------------------------------

fs::path MakeGameCopy(const fs::path& to, bool windowed) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(GAME_DIR_PATH)) {
        const auto name = e.path().filename().string();
        if (name == "Report.txt" || name.rfind("frame_", 0) == 0) continue;
        fs::copy(e.path(), to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The drawing settings as shipped, but the window mode.
    std::ifstream in(to / "System.ini", std::ios::binary);
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    size_t at = ini.find("Window=");
    if (at != std::string::npos) ini[at + 7] = windowed ? '1' : '0';
    std::ofstream(to / "System.ini", std::ios::binary | std::ios::trunc) << ini;
    return to;
}

// --- pictures --------------------------------------------------------------------------

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px; // 0x00RRGGBB
};

// Reads the 8-bit RGB PNG the headless host writes (one IDAT, filter 0).
bool ReadCapture(const fs::path& file, Picture& pic) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    if (b.size() < 33) return false;
    pic.w = static_cast<int>(be32(16));
    pic.h = static_cast<int>(be32(20));
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= b.size();) {
        uint32_t len = be32(at);
        if (at + 12 + len > b.size()) return false;
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) z.insert(z.end(), b.begin() + at + 8, b.begin() + at + 8 + len);
        at += 12 + len;
    }
    const size_t row = size_t(pic.w) * 3 + 1;
    std::vector<uint8_t> raw(row * pic.h);
    uLongf n = raw.size();
    if (uncompress(raw.data(), &n, z.data(), z.size()) != Z_OK || n != raw.size()) return false;
    pic.px.resize(size_t(pic.w) * pic.h);
    for (int y = 0; y < pic.h; ++y) {
        const uint8_t* r = &raw[row * y];
        if (r[0] != 0) return false;
        for (int x = 0; x < pic.w; ++x)
            pic.px[size_t(y) * pic.w + x] = (uint32_t(r[1 + 3 * x]) << 16) | (uint32_t(r[2 + 3 * x]) << 8) | r[3 + 3 * x];
    }
    return true;
}

// The X server's framebuffer file (XWD, 32 bits a pixel), mapped.
class Framebuffer {
public:
    bool Open(const fs::path& file) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_size < 100) {
            ::close(fd);
            return false;
        }
        size_ = static_cast<size_t>(st.st_size);
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) return false;
        base_ = static_cast<const uint8_t*>(p);
        auto be32 = [&](size_t at) {
            return (uint32_t(base_[at]) << 24) | (uint32_t(base_[at + 1]) << 16) | (uint32_t(base_[at + 2]) << 8) |
                   base_[at + 3];
        };
        w_ = static_cast<int>(be32(16));
        h_ = static_cast<int>(be32(20));
        little_ = be32(28) == 0;
        pitch_ = be32(48);
        start_ = be32(0) + size_t(be32(76)) * 12;
        return be32(44) == 32 && start_ + pitch_ * size_t(h_) <= size_;
    }
    ~Framebuffer() {
        if (base_) ::munmap(const_cast<uint8_t*>(base_), size_);
    }
    int W() const { return w_; }
    int H() const { return h_; }
    uint32_t At(int x, int y) const {
        const uint8_t* p = base_ + start_ + size_t(y) * pitch_ + size_t(x) * 4;
        uint32_t v = little_ ? (p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24))
                             : ((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
        return v & 0xFFFFFFu;
    }
    // Lit pixels among every second pixel of every second row.
    int LitSampled() const {
        int n = 0;
        for (int y = 0; y < h_; y += 2)
            for (int x = 0; x < w_; x += 2) n += At(x, y) != 0;
        return n;
    }

private:
    const uint8_t* base_ = nullptr;
    size_t size_ = 0, pitch_ = 0, start_ = 0;
    int w_ = 0, h_ = 0;
    bool little_ = true;
};

// The share of screen pixels that show the picture scaled to the whole
// screen (nearest neighbour), as the window shows it.
double Matches(const Framebuffer& fb, const Picture& pic) {
    if (pic.px.empty()) return 0;
    size_t same = 0, all = 0;
    for (int y = 0; y < fb.H(); ++y)
        for (int x = 0; x < fb.W(); ++x) {
            // Nearest neighbour, sampled at the pixel's centre.
            int px = (2 * x + 1) * pic.w / (2 * fb.W()), py = (2 * y + 1) * pic.h / (2 * fb.H());
            same += fb.At(x, y) == pic.px[size_t(py) * pic.w + px];
            ++all;
        }
    return static_cast<double>(same) / static_cast<double>(all);
}

// --- the X server ----------------------------------------------------------------------

class XServer {
public:
    bool Start(const fs::path& dir, int w, int h) {
        fs::create_directories(dir);
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        pid_ = Spawn(dir, {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-fbdir", dir.string(),
                           "-nolisten", "tcp", "-br", "-nocursor", "-noreset"},
                     {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return fb_.Open(dir / "Xvfb_screen0");
    }
    ~XServer() {
        if (pid_ > 0) Stop(pid_);
    }
    const std::string& Display() const { return display_; }
    const Framebuffer& Fb() const { return fb_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    Framebuffer fb_;
};

// --- present counting ------------------------------------------------------------------

class Presents {
public:
    explicit Presents(const fs::path& file) : file_(file) {
        std::vector<char> zero(kBytes, 0);
        std::ofstream(file, std::ios::binary).write(zero.data(), kBytes);
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        shared_ = p == MAP_FAILED ? nullptr : static_cast<volatile uint64_t*>(p);
    }
    ~Presents() {
        if (shared_) ::munmap(const_cast<uint64_t*>(shared_), kBytes);
    }
    void Reset() {
        if (shared_)
            for (size_t i = 0; i < kBytes / 8; ++i) shared_[i] = 0;
    }
    uint64_t Frames() const { return shared_ ? shared_[0] : 0; }
    uint64_t Updates() const { return shared_ ? shared_[1] : 0; }
    const fs::path& File() const { return file_; }

private:
    static constexpr size_t kBytes = 8 * 66;
    fs::path file_;
    volatile uint64_t* shared_ = nullptr;
};

// --- runs ------------------------------------------------------------------------------

struct RealRun {
    bool ok = false;
    double firstMs = 0;   // start to the first picture
    double cpuPerFrame = 0, xPerFrame = 0, fps = 0, share = 0;
    double updates = 0;   // screen updates a second
    double match = 0;     // the settled picture against the headless one
};

Env GameEnv(const XServer& x, const fs::path& dir, const Presents& presents) {
    return {{"DISPLAY", x.Display()},
            {"GAME_HOST", ""},
            {"SDL_VIDEODRIVER", ""},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_RUNTIME_DIR", dir.string()},
            {"LD_PRELOAD", PRESENT_COUNTER_PATH},
            {"STARTUP_BENCH_PRESENTS", presents.File().string()}};
}

RealRun RunReal(const XServer& x, const fs::path& dir, Presents& presents, double seconds, const Picture* title) {
    RealRun r;
    fs::remove(dir / "Report.txt");
    presents.Reset();
    const Framebuffer& fb = x.Fb();
    // A little of the title picture is enough: its first fade step is dim.
    const int lit = fb.W() * fb.H() / 4 / 100;
    const uint64_t t0 = NowNs();
    pid_t pid = Spawn(dir, {"./game"}, GameEnv(x, dir, presents));
    uint64_t seen = 0;
    while (NowNs() - t0 < 30000000000ull) {
        if (fb.LitSampled() >= lit) {
            seen = NowNs();
            break;
        }
        if (!Alive(pid)) return r;
        ::usleep(500);
    }
    if (!seen) {
        Stop(pid);
        return r;
    }
    r.firstMs = Ms(seen - t0);
    // The fade and the SoundFont's loading are over by then.
    SleepMs(3000);
    if (!Alive(pid)) return r;
    const double c0 = CpuMs(pid), x0 = CpuMs(x.Pid());
    const uint64_t p0 = presents.Frames(), u0 = presents.Updates(), s0 = NowNs();
    SleepMs(static_cast<int>(seconds * 1000));
    const double c1 = CpuMs(pid), x1 = CpuMs(x.Pid());
    const uint64_t p1 = presents.Frames(), u1 = presents.Updates(), s1 = NowNs();
    r.updates = static_cast<double>(u1 - u0) / (Ms(s1 - s0) / 1000.0);
    if (title) r.match = Matches(fb, *title);
    Stop(pid);
    const double frames = static_cast<double>(p1 - p0);
    if (frames <= 0) return r;
    r.cpuPerFrame = (c1 - c0) / frames;
    r.xPerFrame = (x1 - x0) / frames;
    r.fps = frames / (Ms(s1 - s0) / 1000.0);
    r.share = (c1 - c0) / Ms(s1 - s0);
    r.ok = true;
    return r;
}

struct HeadlessRun {
    bool ok = false;
    double firstMs = 0;
    double cpuMs = 0; // the whole run
};

// Runs the game on the headless host until frame `quit`, capturing frame
// `capture` (0: none); the time to the first capture's file.
HeadlessRun RunHeadless(const fs::path& dir, int quit, int capture) {
    HeadlessRun r;
    const fs::path shots = dir / "shots";
    fs::remove_all(shots);
    fs::create_directories(shots);
    fs::remove(dir / "Report.txt");
    std::ofstream(dir / "bench_script.txt") << (capture ? "capture " + std::to_string(capture) + "\n" : "")
                                             << "quit " << quit << "\n";
    int in = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(in, shots.c_str(), IN_CLOSE_WRITE);
    const uint64_t t0 = NowNs();
    pid_t pid = Spawn(dir, {"./game"},
                      {{"GAME_HOST", "headless"},
                       {"GAME_SCRIPT", (dir / "bench_script.txt").string()},
                       {"GAME_CAPTURE_DIR", shots.string()},
                       {"XDG_RUNTIME_DIR", dir.string()}});
    if (capture) {
        pollfd p{in, POLLIN, 0};
        if (::poll(&p, 1, 30000) == 1) r.firstMs = Ms(NowNs() - t0);
    }
    ::close(in);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    r.cpuMs = RusageMs(use);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!capture || r.firstMs > 0);
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

bool Have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 4;
    bool real = true, headless = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) seconds = std::max(0.5, std::atof(argv[++i]));
        else if (a == "--no-real") real = false;
        else if (a == "--no-headless") headless = false;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--seconds S] [--no-real] [--no-headless]\n", argv[0]);
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    const fs::path work = fs::temp_directory_path() / ("startup_bench_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path window = MakeGameCopy(work / "window", true);
    int failures = 0;

    // The settled title as the headless host draws it (the fade takes 15 frames).
    Picture title;
    {
        HeadlessRun h = RunHeadless(window, 120, 120);
        if (!h.ok || !ReadCapture(window / "shots" / "frame_000120.png", title))
            std::printf("headless title capture failed\n");
    }

    if (headless) {
        std::vector<double> first, perFrame;
        for (int i = 0; i < runs; ++i) {
            HeadlessRun one = RunHeadless(window, 1, 1);
            HeadlessRun many = RunHeadless(window, 601, 0);
            if (!one.ok || !many.ok) {
                ++failures;
                std::printf("headless run %d failed\n", i + 1);
                continue;
            }
            first.push_back(one.firstMs);
            perFrame.push_back((many.cpuMs - one.cpuMs) / 600.0);
            std::printf("headless run %d: first frame %.1f ms; CPU %.3f ms a frame\n", i + 1, one.firstMs,
                        perFrame.back());
        }
        std::printf("HEADLESS: start to first frame median %.1f ms (best %.1f); CPU per frame median %.3f ms\n",
                    Median(first), Min(first), Median(perFrame));
    }

    if (real) {
        if (!Have("Xvfb")) {
            std::printf("REAL: skipped, no Xvfb\n");
        } else {
            XServer x;
            if (!x.Start(work / "fb", 640, 480)) {
                std::printf("REAL: the X server did not start\n");
                return 1;
            }
            Presents presents(work / "presents");
            std::vector<double> first, perFrame, xFrame, share, match;
            for (int i = 0; i < runs; ++i) {
                RealRun r = RunReal(x, window, presents, seconds, &title);
                if (!r.ok) {
                    ++failures;
                    std::printf("real run %d failed\n", i + 1);
                    continue;
                }
                first.push_back(r.firstMs);
                perFrame.push_back(r.cpuPerFrame);
                xFrame.push_back(r.xPerFrame);
                share.push_back(r.share);
                match.push_back(r.match);
                std::printf("real run %d: first picture %.1f ms; %.1f frames/s (%.1f screen updates/s); CPU %.3f ms a "
                            "frame (%.0f%% of a core), X server %.3f ms a frame; screen matches the headless title: "
                            "%.2f%%\n",
                            i + 1, r.firstMs, r.fps, r.updates, r.cpuPerFrame, 100 * r.share, r.xPerFrame, 100 * r.match);
            }
            std::printf("REAL: start to first picture median %.1f ms (best %.1f); CPU per frame median %.3f ms "
                        "(%.0f%% of a core), X server %.3f ms\n",
                        Median(first), Min(first), Median(perFrame), 100 * Median(share), Median(xFrame));
        }

        // Full screen on a larger desktop: the picture fills the screen.
        if (Have("Xvfb")) {
            XServer big;
            const fs::path full = MakeGameCopy(work / "full", false);
            if (big.Start(work / "fbfull", 1024, 768)) {
                Presents presents(work / "presents_full");
                RealRun r = RunReal(big, full, presents, 1, &title);
                std::printf("FULL SCREEN 1024 x 768: %s; first picture %.1f ms; screen matches the headless title "
                            "scaled to the screen: %.2f%%\n",
                            r.ok ? "ran" : "FAILED", r.firstMs, 100 * r.match);
                if (!r.ok) ++failures;
            }
        }
    }
    fs::remove_all(work);
    return failures ? 1 : 0;
}
