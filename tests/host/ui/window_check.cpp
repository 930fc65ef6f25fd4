// The dialogs in the real game window (CTest runs this under xvfb-run): a
// message box, a file dialog, and the name dialog typed into through SDL
// text input with an IME composition. Writes a PNG of each into the folder
// given as the first argument (default: the current folder).
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "edit/edit_dialogs.h"
#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/core/winconst.h"
#include "host/text/cp932.h"
#include "host/text/truetype.h"
#include "host/ui/filedialog.h"
#include "host/ui/messagebox.h"
#include "host/ui/provider.h"
#include "host/win/sdl_host.h"
#include "resources/dialogs.h"

namespace fs = std::filesystem;

namespace {

std::string g_out = ".";
// Goes to false on the first failed check and stays there. The run carries on, so one pass reports
// every failing scene, and the exit status is taken from this at the end.
bool g_ok = true;

void Check(bool cond, const char* what) {
    if (!cond) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        g_ok = false;
    }
}

void PushKey(SDL_Scancode sc) {
    // A full press is a down event followed by an up event. SDL copies each event into its queue,
    // so the local variable may go out of scope at once.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        SDL_PushEvent(&e);
    }
}

void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a small fixed array, so longer text would be cut here; the
    // strings pushed below are short enough to fit.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
}

// Stands in for an input method showing unfinished text, with the caret given in the start field.
// Empty text ends the composition.
void PushComposition(const char* utf8, int caret) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", utf8);
    e.edit.start = caret;
    SDL_PushEvent(&e);
}

// The real host's input and window, with actions run after chosen presents:
// events pushed into SDL's queue and pictures saved.
class PlannedSource : public host::ui::HostEventSource {
public:
    // Keyed by the number of the present, counted from 1 because the counter goes up before the
    // lookup. An action is run once, right after its picture has gone to the window.
    std::map<int, std::function<void(const host::ui::Canvas&)>> plan;
    void Present(const host::ui::Canvas& c) override {
        // The real present has to come first: Save compares the window's last frame with this
        // canvas, and an earlier action would still see the previous picture.
        HostEventSource::Present(c);
        ++presents_;
        if (auto it = plan.find(presents_); it != plan.end()) it->second(c);
        if (presents_ > 600) PushKey(SDL_SCANCODE_ESCAPE);  // never hang
    }
    void Wait() override { host::Sleep(5); HostEventSource::Wait(); }

private:
    int presents_ = 0;
};

// Writes the canvas as a 640 by 480 PNG, so it must be exactly that size.
void Save(const host::ui::Canvas& c, const char* name) {
    std::string path = g_out + "/" + name;
    Check(host::headless::WritePng(path, c.Pixels().data(), 640, 480), "write png");
    // The window shows what was presented.
    Check(host::Get().LastFrame() == c.Pixels(), "presented picture");
    std::printf("wrote %s\n", path.c_str());
}

std::vector<uint32_t> GamePicture() {
    std::vector<uint32_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The sky's green rises by one every four rows. At row 380, the last one of sky, it is
            // 0x60 + 95 = 0xBF, so it never carries into red.
            uint32_t sky = 0x3060A0 + ((y / 4) << 8);
            // Below row 380 the ground is a checkerboard of 32-pixel squares, coloured by whether
            // the column and row numbers of the square add up to odd or even.
            px[y * 640 + x] = y > 380 ? ((x / 32 + y / 32) % 2 ? 0x606020 : 0x808030) : sky;
        }
    return px;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_out = argv[1];
    // Made absolute before the file dialog scenes change the current folder; a relative path would
    // then lead into the temporary tree, which is deleted.
    g_out = fs::absolute(g_out).string();
    host::Install(host::win::CreateSdlHost());
    host::Host& h = host::Get();
    if (h.Kind() != host::Backend::Real || !h.CreateMainWindow("Game", false)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    if (!host::text::DefaultFont()) {
        std::fprintf(stderr, "no font\n");
        return 1;
    }
    auto game = GamePicture();
    // Gives the window a game picture before the first dialog opens over it.
    h.PresentFrame(game.data(), 640, 480);

    // A message box with the stop icon.
    {
        PlannedSource src;
        // Waits for the third present so that the box is on the screen, and saves the picture
        // before queueing the key that closes it.
        src.plan[3] = [](const host::ui::Canvas& c) {
            Save(c, "ui_messagebox.png");
            PushKey(SDL_SCANCODE_RETURN);
        };
        int r = host::ui::ShowMessageBox("メモリ不足により、ファイルの読み込みに失敗しました！", "エラー",
                                         MB_OK | MB_ICONSTOP, &src);
        Check(r == IDOK, "message box answered OK");
    }

    // A file dialog over a small tree; the name is typed and chosen with Enter.
    fs::path old = fs::current_path();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ui_window_XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::current_path(root);
    // The relative paths land in the temporary folder because it has just become the current one.
    fs::create_directories("user_data/stg7/サンプル");
    for (const char* f : {"user_data/stg7/草原.stg7k421", "user_data/stg7/洞窟.stg7k421", "user_data/stg7/old.stg7_300",
                          "user_data/stg7/readme.txt"})
        std::ofstream(f) << "x";
    {
        host::FileDialogRequest req;
        req.initialDir = "user_data\\stg7\\";
        req.title = host::text::Utf8ToCp932("読み込むファイルの選択");
        // The length is passed because a NUL separates the label from the patterns; built from the
        // pointer alone, the string would end after the label.
        req.filter = std::string("StageFile ( *.stg7k*;*.stg7_* )\0*.stg7k*;*.stg7_*\0", 49);
        req.defExt = "stg7k*;stg7_*";
        PlannedSource src;
        // The name is typed at the third present and Enter follows at the sixth, which leaves time
        // for the text to be drawn and shown in the saved picture.
        src.plan[3] = [](const host::ui::Canvas&) { PushText("洞窟.stg7k421"); };
        src.plan[6] = [](const host::ui::Canvas& c) {
            Save(c, "ui_filedialog.png");
            PushKey(SDL_SCANCODE_RETURN);
        };
        std::string path;
        bool chosen = host::ui::RunFileDialog(req, path, &src);
        std::string want = host::text::Utf8ToCp932("\\user_data\\stg7\\洞窟.stg7k421");
        // The front of the path depends on the random folder name, so just its end is compared.
        // The size test comes first because the subtraction would wrap round for a shorter path.
        Check(chosen && path.size() > want.size() && path.compare(path.size() - want.size(), want.size(), want) == 0,
              "file dialog chose the typed file");
        Check(fs::current_path() == root, "current folder kept");
    }
    {
        // Saving over an existing file asks first; "no" keeps the dialog open.
        host::FileDialogRequest req;
        req.save = true;
        req.initialDir = "user_data\\stg7\\";
        req.title = host::text::Utf8ToCp932("保存先のファイルの選択");
        req.filter = std::string("StageFile ( *.stg7k421 )\0*.stg7k421\0", 36);
        req.defExt = "stg7k421";
        PlannedSource src;
        // The name is typed without its extension; with the default one added it is a file created
        // above, which brings up the question.
        src.plan[3] = [](const host::ui::Canvas&) {
            PushText("草原");
            PushKey(SDL_SCANCODE_RETURN);
        };
        src.plan[6] = [](const host::ui::Canvas& c) {
            Save(c, "ui_overwrite.png");
            PushKey(SDL_SCANCODE_N);
        };
        // After "no" the file dialog is still waiting, so Escape is needed to leave it, and the
        // call then returns false.
        src.plan[9] = [](const host::ui::Canvas&) { PushKey(SDL_SCANCODE_ESCAPE); };
        std::string path;
        Check(!host::ui::RunFileDialog(req, path, &src), "overwrite answered no, then cancelled");
    }
    // Steps out of the temporary tree before deleting it, so the process is not left in a folder
    // that no longer exists.
    fs::current_path(old);
    fs::remove_all(root);

    // The name dialog: an IME composition, then the committed text.
    {
        char name[32] = "";
        // The dialog reaches the buffer through this global pointer, so the array has to live
        // until the dialog has closed.
        g_lpNameDlgBuf = name;
        NameDlgProc proc;
        PlannedSource src;
        bool active = false;
        src.plan[3] = [](const host::ui::Canvas&) { PushText("勇者"); };
        src.plan[5] = [](const host::ui::Canvas&) { PushComposition("すらいむ", 4); };
        // The text input state is noted here, while the dialog is open, because it must be off
        // again once the dialog has returned.
        src.plan[8] = [&](const host::ui::Canvas& c) {
            active = SDL_IsTextInputActive();
            Save(c, "ui_namedialog.png");
            // The composition is cleared before the final text is sent, so the unfinished
            // characters do not end up in the name beside the committed ones.
            PushComposition("", 0);
            PushText("スライム");
        };
        // Return comes three presents after the committed text, so that text is in the field when
        // the dialog closes.
        src.plan[11] = [](const host::ui::Canvas&) { PushKey(SDL_SCANCODE_RETURN); };
        int r = host::ui::DialogBoxParam(resources::IDD_NAME, proc, &src);
        Check(r == 1, "name dialog OK");
        Check(std::string(name) == host::text::Utf8ToCp932("勇者スライム"), "typed name stored in CP932");
        Check(active, "SDL text input on while typing");
        Check(!SDL_IsTextInputActive(), "SDL text input off afterwards");
    }

    // The message dialog with two lines and the pause box.
    {
        // The dialog takes its text from this global in CP932, with CR LF between the two lines.
        std::strcpy(g_szMessageDlg, host::text::Utf8ToCp932("宝箱を見つけた！\r\n中身は…").c_str());
        g_bMessagePause = 1;
        MessageDlgProc proc;
        PlannedSource src;
        src.plan[3] = [](const host::ui::Canvas& c) {
            Save(c, "ui_messagedialog.png");
            PushKey(SDL_SCANCODE_ESCAPE);
        };
        Check(host::ui::DialogBoxParam(resources::IDD_MESSAGE, proc, &src) == 0, "message dialog cancelled");
    }

    // The launch dialog.
    {
        PlannedSource src;
        src.plan[3] = [](const host::ui::Canvas& c) {
            Save(c, "ui_launchdialog.png");
            PushKey(SDL_SCANCODE_RETURN);
        };
        auto r = host::ui::RunLaunchDialog(1, false, &src);
        Check(r.ok && r.mode == 1, "launch dialog started with Direct3D");
    }

    // The main window has to go first, since the next scene needs a box that has no game window to
    // appear in.
    h.DestroyMainWindow();

    // With no game window a message box gets a window of its own, its size;
    // a click in that window's own pixels answers it.
    {
        const char* text = "既に起動しています";
        const char* caption = "二重起動";
        host::ui::DialogProcedure p;
        // Never shown: it is built from the same text, caption and buttons as the real box, so its
        // layout tells where the "no" button will be.
        host::ui::DialogWindow probe(host::ui::MessageBoxDef(text, caption, MB_YESNO), p);
        // Both rectangles use the same coordinates, so taking the frame's corner from the button's
        // gives a position inside the box's own window.
        const host::ui::Rect f = probe.Frame(), no = probe.ControlRect(IDNO);
        // The click comes once the box has been on the screen for a while.
        std::thread clicker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = no.x - f.x + 10;
                e.button.y = no.y - f.y + 10;
                SDL_PushEvent(&e);
            }
        });
        int r = 0;
        // The return value tells whether a window could be made; the answer itself comes back
        // through r.
        Check(host::ui::ShowMessageBoxInOwnWindow(text, caption, MB_YESNO, r), "box window made");
        // Joined before the scope ends, since the thread uses locals by reference and destroying a
        // joinable thread would end the program.
        clicker.join();
        Check(r == IDNO, "box in its own window answered by a click");
        Check(!h.HasWindow(), "box window gone afterwards");
        const auto& last = h.LastFrame();
        Check(last.size() == static_cast<size_t>(f.w) * f.h, "box window shows the box's own size");
        std::string path = g_out + "/ui_ownwindow_box.png";
        // The size is tested again because a failed check does not stop the run, and WritePng
        // would read past the end of a smaller frame.
        Check(last.size() == static_cast<size_t>(f.w) * f.h && host::headless::WritePng(path, last.data(), f.w, f.h),
              "write png");
        std::printf("wrote %s\n", path.c_str());
    }
    host::Uninstall();
    std::printf(g_ok ? "dialog window check ok\n" : "dialog window check FAILED\n");
    // CTest reads the exit status, so a single failed check fails the whole run.
    return g_ok ? 0 : 1;
}
