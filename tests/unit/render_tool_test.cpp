// Runs the real vorbel-render binary: exit status, standard error, and what it leaves on disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "canvas/raster_canvas.h"
#include "canvas/svg_canvas.h"
#include "canvas/trace_canvas.h"
#include "curves/qv_curveList1.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// Tests the renderer by running it as a child process and comparing what it produced with an
// independent repaint made in this process. runTool starts the binary, waits for it and returns
// its status with the captured streams; drawHere paints a View through the trace, SVG or raster
// canvas, and firstDifference or a pixel loop compares the two. PNG files go through decodePng
// first, so the picture checks work on plain RGB pixels. Other tests compare two runs of the tool
// with each other, where different options must give the same bytes. Tests share no mutable state:
// each makes its own TempDir objects, and the captured streams go to a scratch directory apart
// from the outputs, so a listing of the output directory holds just what the test and the tool put
// there.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The layers' pens in the dark theme, from their rows.
constexpr Rgb kCurveColor = kLayers[layerIndex("curve")].color;

// Exit status of a run the tool turned down. It differs from the -1 that RunResult keeps after a
// crash, so a tool killed by a signal cannot pass for one that refused.
constexpr int kRefused = 2;
// Put in a target file before a run, to show whether the file was replaced. It is neither a PNG,
// an SVG nor a scene, so the refusal cases also use it as a file that --scene cannot read.
constexpr const char* kPreviousContent = "previous output\n";

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    // A failure throws rather than asserts, because a constructor cannot return early with a
    // half-made object; gtest turns the exception into a failure of the running test.
    TempDir()
    {
        // mkdtemp overwrites the six trailing X characters in place, so the pattern has to be a
        // writable string and holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "vorbel-render-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // Set only once the directory exists. If the constructor throws before this, the
        // destructor does not run, so there is no removal of a path that was never made.
        path_ = pattern;
    }
    ~TempDir()
    {
        // The overload taking an error code does not report a failed removal by throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // The object owns the directory on disk. With a copy, whichever object died first would delete
    // the files under the other. Declaring these also rules out the implicit moves.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    // Gives a string rather than a path, so the result can go straight into the tool's argument
    // list.
    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, just as an empty file does; the result
// alone does not tell the two apart.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary, destroyed at the end of the
// statement, so the bytes are flushed and the file closed before a test goes on to start the tool.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a directory, hidden ones (a staged temporary file) included.
std::set<std::string> listing(const fs::path& dir)
{
    // A sorted set, because directory iteration promises no order. The iteration does not enter
    // subdirectories, so a change inside one of them has to be looked for separately.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// What one run left behind, copied out of the scratch files, so a result stays valid when a later
// run reuses the same scratch directory.
struct RunResult {
    int status = -1;  // the exit status, or -1 when the tool did not exit normally
    // Standard output in full; stays empty when the caller supplied its own descriptor for it.
    std::string out;
    std::string err;
};

// Runs the tool with `args`, no shell; standard output and error go to files in `scratch`, or
// standard output to `outputFd` when one is given.
RunResult runTool(const std::vector<std::string>& args, const TempDir& scratch, int outputFd = -1)
{
    const std::string outPath = scratch / "stdout";
    const std::string errPath = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    // The child carries these actions out in the order they are added, before the program starts;
    // the test's own descriptors are not touched.
    posix_spawn_file_actions_init(&actions);
    // With the null device as input, a tool that tried to read standard input would see its end at
    // once instead of waiting on a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Truncation is what allows several runs to share one scratch directory: each starts with
    // empty captures rather than the tail of the run before.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // Holds bare pointers into program and copies, so both must outlive the spawn call and must
    // not be resized once their addresses have been taken.
    std::vector<char*> argv;
    std::string program = VORBEL_RENDER_PATH;
    argv.push_back(program.data());
    // posix_spawn wants pointers to non-const characters, which the const argument list cannot
    // give; these copies can. With no shell between, spaces, quotes and empty strings reach the
    // tool exactly as written.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    // The argument array has no length of its own; the null pointer marks its end.
    argv.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    // Returns the error number directly instead of setting errno, which is why the message below
    // is built from spawned. The child gets this process's environment unchanged.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // Done before the error check, so the actions are released on the failing path too.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Records the failure and carries on, since a fatal assertion may only be used in
        // functions returning void. The caller gets status -1, which matches neither success nor a
        // refusal.
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return result;
    }
    int wstatus = 0;
    // A signal can interrupt the wait before the child has ended; EINTR means try again, while
    // another error ends the loop.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status, so the -1 set at the start stays.
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    // With a caller's descriptor this run did not write the stdout file, and one left there by an
    // earlier run in the same scratch directory must not be taken for its output.
    if (outputFd < 0)
        result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// Brackets show where each argument begins and ends, so empty ones and ones with spaces can be
// seen in a failure message: "--layers" followed by an empty string prints as "[--layers] [] ".
std::string joined(const std::vector<std::string>& args)
{
    std::string out;
    for (const std::string& arg : args)
        out += "[" + arg + "] ";
    return out;
}

// Where two long texts first differ, as a short message; empty when they are equal.
std::string firstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return {};
    // Stops at the end of the shorter text when one is a prefix of the other: "abc" against "abcd"
    // gives 3.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Moves back to the start of a line, so that the excerpts show some context. For "ab\ncx"
    // against the expected "ab\ncd" the difference is at byte 4, the newline before it at 2, so
    // the excerpts start at 3 and read "cx" and "cd".
    const std::size_t lineStart =
        expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at) + ": got \"" +
           actual.substr(lineStart, 40) + "\", expected \"" + expected.substr(lineStart, 40) + "\"";
}

// The shape shared by refusals: status 2, one line of error starting with the program's name, and
// nothing on standard output. The fatal assertion inside leaves only this helper, not the test
// that called it.
void expectOneRefusalLine(const RunResult& run)
{
    EXPECT_EQ(run.status, kRefused);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(run.err.rfind("vorbel-render: ", 0), 0u) << run.err;
    // Needed before the next check: on an empty string find gives npos, and size() - 1 wraps round
    // to that same value, so the comparison would hold with no line there at all.
    ASSERT_FALSE(run.err.empty());
    // The first newline being the last character means that there is one line and that it is ended
    // properly.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.out, "");
}

// --- The picture the tool should draw, drawn here -------------------------------------------

struct View {
    const char* curve;  // the exact name
    int width;
    int height;
    // Not passed through the ViewSetup that prepareWindow fills; drawHere puts it on the scene
    // afterwards.
    LayerSet layers;
    // Tests that give no view options expect 0, 0 for q, 1 for zoom and 0, 0 for pan, so those
    // values in a View also pin down the tool's defaults.
    double qX, qY, zoom, panX, panY;
    // This and offset below default to the values the tool writes into a saved scene when neither
    // option was given, 1 and 0.5.
    double inverseRadius = 1.0;
    double offset = 0.5;
};

// Brings a window to the state the options should have led to. The name is compared exactly here,
// although the tool ignores letter case, so a View has to spell it as the curve table does.
void prepareWindow(WindowState& window, const View& view)
{
    window.loadCurves();
    // Stays -1 when no name matches. The loop does not stop at a hit, so of two equal names the
    // later would be taken.
    int index = -1;
    for (int i = 0; i < window.curveCount; ++i) {
        if (std::strcmp(window.curveTable[i]->name, view.curve) == 0)
            index = i;
    }
    // Returns from this function before a negative index can get into the setup. The caller still
    // goes on to draw, but the test has already failed.
    ASSERT_GE(index, 0) << view.curve;
    ViewSetup setup;
    setup.curveIndex = index;
    setup.qX = view.qX;
    setup.qY = view.qY;
    setup.zoom = view.zoom;
    setup.panX = view.panX;
    setup.panY = view.panY;
    setup.inverseRadius = view.inverseRadius;
    setup.offset = view.offset;
    applyViewSetup(window, setup);
}

// One repaint routine for the three canvas types, so the expected trace, SVG and pixels come from
// the same steps. The window lives only for the call; the result is what the caller's canvas has
// recorded.
template <class CanvasType> void drawHere(const View& view, CanvasType& canvas)
{
    WindowState window;
    prepareWindow(window, view);
    // Comes after prepareWindow, so the layers wanted here are what the scene holds when
    // renderPlot runs, whatever was set before.
    window.scene.layers = view.layers;
    renderPlot(window.scene, {&canvas, view.width, view.height});
}

// An SVG document without the <metadata> line that carries its scene.
std::string withoutMetadata(std::string svg)
{
    const std::size_t start = svg.find("<metadata>");
    // The 12 is the length of the closing tag with its newline, so the whole line goes: with the
    // opening tag at 100 and the closing one at 150, 62 characters are erased. A document without
    // the tag comes back unchanged.
    if (start != std::string::npos)
        svg.erase(start, svg.find("</metadata>\n", start) + 12 - start);
    return svg;
}

// --- A PNG reader, enough for what the tool writes -------------------------------------------

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Reads the four bytes from at, highest first, as PNG stores its numbers: 00 00 01 40 gives 320.
// The cast to unsigned char matters, since a signed byte such as 0x89 would otherwise fill the
// upper bits with ones. The caller makes sure that four bytes are there.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// PNG's Paeth predictor: of left, up and upper left, the one nearest to a + b - c. For 10, 20 and
// 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is chosen. Ties go to a, then b,
// then c; the format fixes that order, and another one would decode wrong pixels.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// When decoding fails part way, the size may be filled in while pixels is empty or short, so tests
// check the size or the pixel count before they look at pixels.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgb> pixels;  // row-major

    // Does no range check. In a picture 61 wide and 43 high, the last pixel (60, 42) is at 42 * 61
    // + 60 = 2622, of 2623 in all.
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads an 8-bit, non-interlaced RGB or RGBA PNG (alpha ignored); fails the test otherwise.
DecodedPng decodePng(const std::string& bytes)
{
    DecodedPng png;
    // 8 bytes of signature, then the chunk's length (4), type (4), 13 bytes of data and checksum
    // (4) make 33. Having that many makes the fixed offsets read below valid.
    const std::size_t kHeaderEnd = 33;  // signature, then the IHDR chunk
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), kPngSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        ADD_FAILURE() << "not a PNG";
        return png;
    }
    // The header's data starts at 16, after the signature, length and type: width at 16, height at
    // 20, bit depth at 24, colour type at 25 and, past two bytes not looked at, the interlace
    // method at 28.
    png.width = bigEndian32(bytes, 16);
    png.height = bigEndian32(bytes, 20);
    const int bitDepth = static_cast<unsigned char>(bytes[24]);
    const int colourType = static_cast<unsigned char>(bytes[25]);
    const int interlace = static_cast<unsigned char>(bytes[28]);
    // Colour type 2 is RGB and 6 is RGBA. At 8 bits a channel is one byte, which the byte
    // arithmetic further down relies on.
    if (bitDepth != 8 || (colourType != 2 && colourType != 6) || interlace != 0) {
        ADD_FAILURE() << "unexpected PNG format: depth " << bitDepth << ", colour type "
                      << colourType << ", interlace " << interlace;
        return png;
    }
    const std::size_t channels = colourType == 2 ? 3 : 4;

    // A PNG may split its image data over several IDAT chunks; they form a single zlib stream, so
    // they are joined before inflating.
    std::string compressed;
    bool ended = false;
    // A chunk takes 12 bytes besides its data, so a shorter remainder cannot hold another one.
    // Checksums are not compared here.
    for (std::size_t at = 8; at + 12 <= bytes.size() && !ended;) {
        const std::uint32_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT")
            compressed += bytes.substr(at + 8, length);
        ended = type == "IEND";
        // Steps over length, type, data and checksum: the 13-byte header chunk at 8 leads to the
        // next chunk at 33.
        at += 12 + length;
    }
    EXPECT_TRUE(ended) << "no IEND chunk";

    const std::size_t stride = png.width * channels;
    // Each row has one filter byte ahead of its pixels: an RGB picture of 8 x 6 inflates to (24 +
    // 1) * 6 = 150 bytes.
    std::vector<unsigned char> raw((stride + 1) * png.height);
    // uncompress reads this as the room available and writes back the bytes produced. Comparing
    // the two afterwards catches data that inflates well but is too short for the picture.
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
        rawSize != raw.size()) {
        ADD_FAILURE() << "the image data does not inflate to its size";
        return png;
    }

    // The format treats the row above the first as zeros, so the first row needs no special case.
    std::vector<unsigned char> previous(stride, 0);
    std::vector<unsigned char> row(stride);
    for (std::uint32_t y = 0; y < png.height; ++y) {
        const unsigned char* line = raw.data() + y * (stride + 1);
        const int filter = line[0];
        // Undoes the filter from left to right, since the left neighbour has to be a decoded byte
        // already, not a filtered one.
        for (std::size_t i = 0; i < stride; ++i) {
            // Left means the same channel one pixel back, hence the step of 3 or 4 bytes. The
            // first pixel of a row has no left neighbour and uses 0.
            const int left = i >= channels ? row[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= channels ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                predictor = 0;
                break;
            case 1:
                predictor = left;
                break;
            case 2:
                predictor = up;
                break;
            case 3:
                // The sum is an int, so it does not wrap at 255 before the halving: 200 and 101
                // give 150.
                predictor = (left + up) / 2;
                break;
            case 4:
                predictor = paeth(left, up, upLeft);
                break;
            default:
                ADD_FAILURE() << "bad filter " << filter;
                return png;
            }
            // Filtering works modulo 256, and the cast brings the sum back into a byte: 250 + 10
            // gives 4.
            row[i] = static_cast<unsigned char>(line[i + 1] + predictor);
        }
        for (std::uint32_t x = 0; x < png.width; ++x) {
            // Steps by the channel count but takes three bytes, which drops the alpha of an RGBA
            // picture.
            const unsigned char* p = row.data() + x * channels;
            png.pixels.push_back({p[0], p[1], p[2]});
        }
        // The decoded row, not the filtered one, is what the next row's predictors look up to.
        previous = row;
    }
    return png;
}

// --- Refusals --------------------------------------------------------------------------------

struct Refusal {
    // Names the case in the trace of a failure; it has no part in the run.
    const char* what;
    std::vector<std::string> args;  // "{dir}" stands for the output directory
};

// Each case runs in its own output directory, prepared with out.png holding the earlier text and
// an empty directory sub. The cases lean on that: out.png serves as a target to be kept, as a path
// part that is no directory and as a bad scene, while sub stands in where a file is wanted.
TEST(RenderTool, RefusalsExitWithTwoOneLineAndLeaveTheOutputDirectoryAsItWas)
{
    // Many cases name a valid output beside the fault, so a tool that wrote first and checked
    // later would be caught by the changed directory. Some faults show only once options are
    // combined: setting a=1 shrinks the range 0 .. a so that t = 2 lies outside, and three frames
    // over 0..13 fall at 0, 6.5 and 13, where it is the last that goes too far.
    const std::vector<Refusal> cases = {
        {"no output", {"--curve", "Circle"}},
        {"unknown option", {"--colour", "red", "--png", "{dir}/out.png"}},
        {"missing value", {"--png", "{dir}/out.png", "--zoom"}},
        {"repeated option", {"--png", "{dir}/out.png", "--size", "5x5", "--size", "6x6"}},
        {"unknown curve", {"--curve", "Astroid", "--png", "{dir}/out.png"}},
        {"malformed size", {"--size", "10x10x", "--png", "{dir}/out.png"}},
        {"negative size", {"--size", "-10x10", "--png", "{dir}/out.png"}},
        {"size too large", {"--size", "65536x65536", "--png", "{dir}/out.png"}},
        {"picture of zero size", {"--size", "0x10", "--png", "{dir}/out.png"}},
        {"unknown layer", {"--layers", "curve,cusps", "--png", "{dir}/out.png"}},
        {"empty layer item", {"--layers", "curve,", "--png", "{dir}/out.png"}},
        {"not a number", {"--q", "1,2,3", "--png", "{dir}/out.png"}},
        {"not finite", {"--zoom", "nan", "--png", "{dir}/out.png"}},
        {"trailing garbage", {"--zoom", "2.5x", "--png", "{dir}/out.png"}},
        {"empty layer list", {"--layers", "", "--png", "{dir}/out.png"}},
        {"huge number", {"--pan", "1e400,0", "--png", "{dir}/out.png"}},
        {"zero zoom", {"--zoom", "0", "--png", "{dir}/out.png"}},
        {"zero inverse radius", {"--inverse-radius", "0", "--png", "{dir}/out.png"}},
        {"infinite inverse radius", {"--inverse-radius", "inf", "--png", "{dir}/out.png"}},
        {"negative offset", {"--offset", "-0.5", "--png", "{dir}/out.png"}},
        {"offset not a number", {"--offset", "1,5", "--png", "{dir}/out.png"}},
        {"PNG to standard output", {"--png", "-"}},
        {"two outputs on standard output", {"--trace", "-", "--svg", "-"}},
        {"same file twice", {"--png", "{dir}/out.png", "--svg", "{dir}/out.png"}},
        {"missing directory", {"--png", "{dir}/missing/out.png"}},
        {"directory that is a file", {"--svg", "{dir}/out.png/picture.svg"}},
        {"target that is a directory", {"--trace", "{dir}/sub"}},
        {"bad definition", {"--define", "x(t) = son(t); y(t) = t", "--png", "{dir}/out.png"}},
        {"definition and curve",
         {"--define", "r(t) = 2", "--curve", "Circle", "--png", "{dir}/out.png"}},
        {"two definitions",
         {"--define", "r(t) = 2", "--define=r(t) = 3", "--png", "{dir}/out.png"}},
        {"missing curve file", {"--curves", "{dir}/none/curves.txt", "--png", "{dir}/out.png"}},
        {"curve file that is a directory", {"--curves", "{dir}/sub", "--png", "{dir}/out.png"}},
        {"scene file that is missing", {"--scene", "{dir}/none.vorbel", "--png", "{dir}/out.png"}},
        {"file that is no scene", {"--scene", "{dir}/out.png", "--trace", "{dir}/trace.txt"}},
        {"scene that is a directory", {"--scene", "{dir}/sub", "--trace", "{dir}/trace.txt"}},
        {"two scenes",
         {"--scene", "{dir}/a.vorbel", "--scene=x.vorbel", "--trace", "{dir}/trace.txt"}},
        {"t before the range", {"--t", "-7", "--png", "{dir}/out.png"}},
        {"t beyond a typed curve's range",
         {"--define", "r(t) = 2; t = 0 .. 3", "--t", "3.5", "--png", "{dir}/out.png"}},
        {"t not a number", {"--t", "half", "--png", "{dir}/out.png"}},
        {"range of t without frames", {"--t", "0..1", "--png", "{dir}/out.png"}},
        {"frames without a range of t", {"--frames", "3", "--png", "{dir}/f%d.png"}},
        {"one frame", {"--t", "0..1", "--frames", "1", "--png", "{dir}/f%d.png"}},
        {"too many frames", {"--t", "0..1", "--frames", "100001", "--png", "{dir}/f%d.png"}},
        {"frames not a number", {"--t", "0..1", "--frames", "3x", "--png", "{dir}/f%d.png"}},
        {"frame name without %d", {"--t", "0..1", "--frames", "3", "--png", "{dir}/f.png"}},
        {"frame name with two %d", {"--t", "0..1", "--frames", "3", "--png", "{dir}/f%d%d.png"}},
        {"frame name with another %", {"--t", "0..1", "--frames", "3", "--png", "{dir}/f%s%d.png"}},
        {"frames to standard output", {"--t", "0..1", "--frames", "3", "--trace", "-"}},
        {"last frame beyond the range",
         {"--t", "0..13", "--frames", "3", "--png", "{dir}/f%d.png"}},
        {"set on a built-in curve",
         {"--curve", "Cardiod", "--set", "a=2", "--png", "{dir}/out.png"}},
        {"set of an unknown constant",
         {"--define", "a = 1; r(t) = a", "--set", "b=2", "--png", "{dir}/out.png"}},
        {"set without a value",
         {"--define", "a = 1; r(t) = a", "--set", "a", "--png", "{dir}/out.png"}},
        {"set to no number",
         {"--define", "a = 1; r(t) = a", "--set", "a=x", "--png", "{dir}/out.png"}},
        {"set pushing t off the range",
         {"--define", "a = 3; r(t) = 1; t = 0 .. a", "--set", "a=1", "--t", "2", "--png",
          "{dir}/out.png"}},
        {"bad construction", {"--construct", "x = px +; y = py", "--png", "{dir}/out.png"}},
        {"empty construction", {"--construct", "", "--png", "{dir}/out.png"}},
        {"construction reading a constant the curve lacks",
         {"--construct", "x = a*px; y = py", "--png", "{dir}/out.png"}},
        {"construction without a point",
         {"--construct", "x = 1/0; y = 0", "--png", "{dir}/out.png"}},
        {"layer naming no construction",
         {"--construct", "name = Pedal again; x = px; y = py", "--layers", "curve,\"Pedal agin\"",
          "--png", "{dir}/out.png"}},
        {"missing file of constructions",
         {"--constructions", "{dir}/none.txt", "--png", "{dir}/out.png"}},
        {"file of constructions that is a directory",
         {"--constructions", "{dir}/sub", "--png", "{dir}/out.png"}},
        {"two files of constructions",
         {"--constructions", "{dir}/a.txt", "--constructions={dir}/b.txt", "--png",
          "{dir}/out.png"}},
        {"points to a missing directory", {"--list-points", "{dir}/missing/points.csv"}},
        {"points to a directory", {"--list-points", "{dir}/sub"}},
        {"points and a picture on standard output", {"--list-points", "-", "--svg", "-"}},
        {"points and the picture in the same file",
         {"--png", "{dir}/out.png", "--list-points", "{dir}/out.png"}},
        {"points to a missing directory beside frames",
         {"--t", "0..1", "--frames", "2", "--png", "{dir}/f%d.png", "--list-points",
          "{dir}/no/points.csv"}},
        {"one good output, one missing directory",
         {"--trace", "{dir}/trace.txt", "--png", "{dir}/out.png", "--svg", "{dir}/no/out.svg"}},
    };

    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Two directories, because the captured stdout and stderr files would otherwise show up in
        // the listing that has to stay the same.
        TempDir dir;
        TempDir scratch;
        writeFile(dir.path() / "out.png", kPreviousContent);
        fs::create_directory(dir.path() / "sub");
        // Taken after the fixtures are in place and before the run, so a difference afterwards is
        // the tool's doing, a leftover temporary file included.
        const std::set<std::string> before = listing(dir.path());

        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            // Replaces the placeholder only at the start of an argument; 5 is its length. One
            // written after an equals sign, as in "--constructions={dir}/b.txt", stays as it is,
            // and that case is about the option being given twice.
            if (arg.rfind("{dir}", 0) == 0)
                arg = dir.path().string() + arg.substr(5);
        }
        const RunResult run = runTool(args, scratch);
        SCOPED_TRACE(joined(args));
        expectOneRefusalLine(run);
        EXPECT_EQ(listing(dir.path()), before);
        // The listing shows names only, so the content is checked as well: a file emptied or
        // rewritten in place would keep its name.
        EXPECT_EQ(readFile(dir.path() / "out.png"), kPreviousContent);
        // listing does not look inside subdirectories, so a file staged in sub would be missed
        // without this.
        EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
    }
}

TEST(RenderTool, UnknownCurveNamesEveryCurveInTheSetsOrder)
{
    TempDir scratch;
    const RunResult run = runTool({"--curve", "Astroid", "--trace", "-"}, scratch);
    expectOneRefusalLine(run);
    const qv_curveList1 set;
    // Each search starts where the last name ended, so the names have to appear in the set's
    // order, not merely somewhere in the message.
    std::size_t from = 0;
    for (int i = 0; i < set.count; ++i) {
        const std::size_t at = run.err.find(set.curves[i]->name, from);
        // Fatal, because going on with npos would make the next starting position meaningless.
        ASSERT_NE(at, std::string::npos) << set.curves[i]->name << " in " << run.err;
        from = at + std::strlen(set.curves[i]->name);
    }
}

// --- What a successful run writes ------------------------------------------------------------

TEST(RenderTool, TraceOfAnEmptyAreaWithNoLayersIsTheGreyFillAlone)
{
    TempDir scratch;
    // An empty area is accepted for a trace, while the refusal table has a zero width refused for
    // a PNG. With no layers either, only the background is left to draw.
    const RunResult run = runTool({"--size", "0x0", "--layers", "none", "--trace", "-"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Written out literally rather than repainted, which ties the trace's text format down
    // independently of TraceCanvas.
    EXPECT_EQ(run.out, "brush 128 128 128\nfill 0 0 0 0\n");
}

TEST(RenderTool, CurveNamesAreMatchedIgnoringLetterCase)
{
    // The spelling typed and the table's own one. The last row goes the other way, capitals typed
    // for a name kept in small letters.
    const struct {
        const char* given;
        const char* curve;
    } cases[] = {
        {"circle", "Circle"},
        {"CARDIOD", "Cardiod"},
        {"fermat's spiral (2)", "Fermat's Spiral (2)"},
        {"LISSAJOUS", "lissajous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TempDir scratch;
        const RunResult run =
            runTool({"--curve", c.given, "--size", "40x30", "--trace", "-"}, scratch);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        TraceCanvas expected;
        // Only curve and size are given to the tool, so the rest of this View states what it must
        // assume by itself: the curve layer, q at the origin, zoom 1 and no pan.
        drawHere({c.curve, 40, 30, layersNamed({"curve"}), 0, 0, 1, 0, 0}, expected);
        EXPECT_EQ(firstDifference(run.out, expected.text()), "");
    }
}

TEST(RenderTool, EveryOutputIsTheRepaintOfTheSameView)
{
    TempDir dir;
    TempDir scratch;
    // One run writes all three formats, so they must agree on the view. The long form of 0.1 reads
    // as the same double as the 0.1 in the View below, and the curve is typed in small letters
    // while the View has the table's spelling.
    const std::vector<std::string> args = {"--curve",  "cardiod",
                                           "--size",   "61x43",
                                           "--layers", "curve,pedal,evolute,doddle",
                                           "--q",      "0.10000000000000001,-0.5",
                                           "--zoom",   "1.25",
                                           "--pan",    "0.5,-0.25",
                                           "--trace",  dir / "trace.txt",
                                           "--png",    dir / "plot.png",
                                           "--svg",    dir / "plot.svg"};
    const RunResult run = runTool(args, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    // Compares the full set of names, so a temporary file left behind fails the test just as a
    // missing output does.
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"trace.txt", "plot.png", "plot.svg"}));

    const LayerSet layers = layersNamed({"curve", "pedal", "evolute", "doddle"});
    const View view{"Cardiod", 61, 43, layers, 0.1, -0.5, 1.25, 0.5, -0.25};

    TraceCanvas trace;
    drawHere(view, trace);
    EXPECT_EQ(firstDifference(readFile(dir.path() / "trace.txt"), trace.text()), "");

    SvgCanvas svg(view.width, view.height);
    drawHere(view, svg);
    const std::string svgText = readFile(dir.path() / "plot.svg");
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    // The repaint carries no scene, so the tool's metadata line is taken out before the
    // comparison.
    EXPECT_EQ(firstDifference(withoutMetadata(svgText), svg.document()), "");

    const std::string pngBytes = readFile(dir.path() / "plot.png");
    // The reads of width and height below reach up to byte 23.
    ASSERT_GE(pngBytes.size(), 24u);
    EXPECT_EQ(std::memcmp(pngBytes.data(), kPngSignature, 8), 0);
    EXPECT_EQ(bigEndian32(pngBytes, 16), 61u);
    EXPECT_EQ(bigEndian32(pngBytes, 20), 43u);
    const DecodedPng png = decodePng(pngBytes);
    // Fatal, since the pixel lookups that follow do no range check and a failed decode leaves too
    // few pixels.
    ASSERT_EQ(png.pixels.size(), 61u * 43u);
    const Rgb grey = kBackgroundGray;
    // Opposite corners, 60 and 42 being the last column and row of 61 x 43, show that the
    // background reaches the whole picture.
    EXPECT_EQ(png.at(0, 0), grey);
    EXPECT_EQ(png.at(60, 42), grey);

    RasterCanvas raster(view.width, view.height);
    drawHere(view, raster);
    // Differences are counted and reported once; an expectation for each pixel could print
    // thousands of messages for one shifted line.
    int differences = 0;
    int drawn = 0;
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            differences += png.at(x, y) != raster.pixel(x, y);
            drawn += png.at(x, y) != grey;
        }
    }
    EXPECT_EQ(differences, 0);
    // Two blank pictures would also agree, so the comparison above means little unless something
    // was drawn.
    EXPECT_GT(drawn, 0) << "the curve shows in the picture";
}

TEST(RenderTool, EveryLayerWithItsRadiusAndDistanceIsTheRepaintOfTheSameView)
{
    TempDir scratch;
    const RunResult run =
        runTool({"--curve", "Wacky 1", "--size", "320x240", "--layers", "all", "--q", "0.3,0.2",
                 "--inverse-radius", "0.75", "--offset", "0.25", "--trace", "-"},
                scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    View view{"Wacky 1", 320, 240, allLayers(), 0.3, 0.2, 1, 0, 0};
    // Set by name after the positional values, which leave the radius and distance at their
    // defaults.
    view.inverseRadius = 0.75;
    view.offset = 0.25;
    TraceCanvas expected;
    drawHere(view, expected);
    EXPECT_EQ(firstDifference(run.out, expected.text()), "");

    // Another radius and distance draw another picture.
    TraceCanvas defaults;
    drawHere({"Wacky 1", 320, 240, allLayers(), 0.3, 0.2, 1, 0, 0}, defaults);
    // Shows that the two values change this picture at all. Without it, the equality above could
    // hold even if both sides ignored them.
    EXPECT_NE(run.out, defaults.text());
}

TEST(RenderTool, SvgGoesToStandardOutput)
{
    TempDir scratch;
    const RunResult run = runTool({"--size", "20x10", "--svg", "-"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    SvgCanvas expected(20, 10);
    // The curve and layer were not on the command line, so this also fixes the defaults: Circle,
    // with the curve layer alone.
    drawHere({"Circle", 20, 10, layersNamed({"curve"}), 0, 0, 1, 0, 0}, expected);
    EXPECT_EQ(firstDifference(withoutMetadata(run.out), expected.document()), "");
}

// The mask keeps the permission bits with set-user, set-group and sticky, and drops the file type
// that st_mode also holds, so the result compares directly with a mode such as 0600.
mode_t permissions(const fs::path& path)
{
    struct stat status;
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(RenderTool, SuccessReplacesTheFileKeepingItsPermissionsOrGivesANewFilesOnes)
{
    // The mask can be read only by setting another, so it is set to 0 and put back at once. The
    // child inherits it, and a new file's expected mode follows from it: with 022, 0666 becomes
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const struct {
        const char* what;
        bool exists;
        mode_t mode;  // of the file there before, and so after
    } cases[] = {
        {"new file", false, static_cast<mode_t>(0666 & ~mask)},
        {"private file", true, 0600},
        {"shared file", true, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TempDir scratch;
        const fs::path target = dir.path() / "out.png";
        if (c.exists) {
            writeFile(target, kPreviousContent);
            // Set explicitly, because the mode writeFile creates a file with depends on the mask
            // and could match the expected one by chance.
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        }
        const RunResult run = runTool({"--size", "8x6", "--png", target.string()}, scratch);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"out.png"});
        // The old text is no PNG, so a successful decode at 8 x 6 proves that the content was
        // replaced and not just the permissions kept.
        const DecodedPng png = decodePng(readFile(target));
        EXPECT_EQ(png.width, 8u);
        EXPECT_EQ(png.height, 6u);
        EXPECT_EQ(permissions(target), c.mode);
    }
}

TEST(RenderTool, ALinkHasTheFileItNamesReplaced)
{
    TempDir dir;
    TempDir scratch;
    fs::create_directory(dir.path() / "real");
    writeFile(dir.path() / "real" / "plot.svg", kPreviousContent);
    // A relative link is resolved from the directory it is in, not from the working directory, so
    // the tool has to follow it from there.
    fs::create_symlink("real/plot.svg", dir.path() / "link.svg");

    const RunResult run = runTool({"--size", "8x6", "--svg", dir / "link.svg"}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    // Replacing the link by a regular file would leave the old picture in real. The three checks
    // together ask for a link still in place, no stray file beside the real one, and new content
    // in it.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.svg"));
    EXPECT_EQ(listing(dir.path() / "real"), std::set<std::string>{"plot.svg"});
    EXPECT_NE(readFile(dir.path() / "real" / "plot.svg").find("<svg"), std::string::npos);
}

TEST(RenderTool, APipeIsWrittenDirectlyAndStaysAPipe)
{
    TempDir dir;
    TempDir scratch;
    const fs::path fifo = dir.path() / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first, so the tool's open does not wait for a reader; the tiny trace fits
    // in the pipe's buffer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    // The run has ended by the time runTool returns, so the pipe's writing end is closed and the
    // trace waits in the buffer for the single read below.
    const RunResult run =
        runTool({"--size", "0x0", "--layers", "none", "--trace", fifo.string()}, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    char buffer[256];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    // read returns -1 on an error, which would turn into a huge length; anything but a positive
    // count becomes an empty string and fails the comparison.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              "brush 128 128 128\nfill 0 0 0 0\n");
    // Staging a file and renaming it over the target would have put a regular file in the pipe's
    // place.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"trace.fifo"});
}

TEST(RenderTool, AFailedWriteToStandardOutputLeavesTheFilesAsTheyWere)
{
    TempDir dir;
    TempDir scratch;
    writeFile(dir.path() / "out.png", kPreviousContent);
    // ends[0] reads and ends[1] writes. The reading end is closed before the tool starts, since a
    // child that inherited it would itself count as a reader and the writes would succeed.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // nobody reads: every write fails

    // A write to a pipe without readers raises SIGPIPE, which by default kills the process and
    // would give status -1 here; the refusal expected below needs the tool to outlive it and
    // report the failed write.
    const RunResult run = runTool(
        {"--trace", "-", "--png", dir / "out.png", "--svg", dir / "new.svg"}, scratch, ends[1]);
    ::close(ends[1]);
    expectOneRefusalLine(run);
    // new.svg must not exist and out.png must keep its text: a failure on standard output has to
    // stop the other outputs from being put in place.
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"out.png"});
    EXPECT_EQ(readFile(dir.path() / "out.png"), kPreviousContent);
}

TEST(RenderTool, ListCurvesNamesTheSixteenInOrder)
{
    TempDir scratch;
    const RunResult run = runTool({"--list-curves"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::vector<std::string> lineList;
    for (std::string line; std::getline(lines, line);)
        lineList.push_back(line);
    const qv_curveList1 set;
    ASSERT_EQ(set.count, 16);
    // Fatal, as the loop below indexes the lines by the curve's number.
    ASSERT_EQ(lineList.size(), 16u) << run.out;
    for (int i = 0; i < set.count; ++i) {
        const std::string name = set.curves[i]->name;
        // Compares the name and the two spaces after it, so a name that is merely the beginning of
        // a longer one does not match its line.
        EXPECT_EQ(lineList[i].compare(0, name.size() + 2, name + "  "), 0) << lineList[i];
    }
}

// The listing is what shell completion offers after --layers: each name must be one that --layers
// takes, every layer must be there once, and in the order --help shows them.
TEST(RenderTool, ListLayersNamesWhatLayersTakesInTheHelpsOrder)
{
    TempDir scratch;
    const RunResult run = runTool({"--list-layers"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    ASSERT_EQ(names.size(), kLayerCount) << run.out;

    const std::string help = runTool({"--help"}, scratch).out;
    // Searching starts at the option's own entry, so layer names mentioned earlier in the help do
    // not count.
    std::size_t from = help.find("--layers LIST");
    ASSERT_NE(from, std::string::npos) << help;
    std::string all;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The mark after the name is part of the search, a comma or, for the last, a line end, so
        // a name cannot match the start of a longer one. The last element is recognised by its
        // address, which holds because the vector is not changed in the loop.
        const std::size_t at = help.find(" " + name + (&name == &names.back() ? "\n" : ","), from);
        ASSERT_NE(at, std::string::npos) << "not next in --help's list";
        from = at + name.size();
        // Builds the comma-separated list for the run below.
        if (kLayers[layerIndex(name)].builtFromCurve && name != "points")
            all += (all.empty() ? "" : ",") + name;
    }
    // Those built from the curve, but the points, are every layer "all" draws, and --layers takes
    // each of them.
    const RunResult listed = runTool({"--layers", all, "--size", "60x40", "--trace", "-"}, scratch);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              runTool({"--layers", "all", "--size", "60x40", "--trace", "-"}, scratch).out);
}

TEST(RenderTool, TypedCurvesAreDrawnNamedAndListed)
{
    TempDir dir;
    TempDir scratch;
    // One string serves the option and the file, so the two runs can differ only in where the
    // definition came from.
    const std::string definition = "r(t) = (cos(t) + 1) * 2; name = My cardioid";
    writeFile(dir.path() / "curves.txt", "# mine\n" + definition + "\n");
    const std::string curves = (dir.path() / "curves.txt").string();

    // A definition given on the command line is the drawn curve, and the same curve from a file
    // chosen by name (letter case ignored) draws the same trace.
    const RunResult defined = runTool({"--define", definition, "--trace", "-"}, scratch);
    ASSERT_EQ(defined.status, 0) << defined.err;
    const RunResult named =
        runTool({"--curves", curves, "--curve", "my CARDIOID", "--trace", "-"}, scratch);
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, defined.out);
    // Both runs falling back to the default curve would also agree with each other; this rules
    // that out.
    EXPECT_NE(named.out, runTool({"--trace", "-"}, scratch).out);

    const RunResult listed = runTool({"--curves", curves, "--list-curves"}, scratch);
    // The leading newline makes the name start a line, and means that the typed curve is not the
    // first entry.
    const std::size_t entry = listed.out.find("\nMy cardioid ");
    ASSERT_NE(entry, std::string::npos) << listed.out;
    // Position entry + 12 is the space after the name: one newline and eleven letters come before
    // it. From there the padding is skipped and the rest of the output compared, so the typed
    // curve must be the last entry.
    EXPECT_EQ(listed.out.substr(listed.out.find_first_not_of(' ', entry + 12)),
              "r = (cos(t) + 1) * 2; theta = t\n");

    // The file is only read: it stays as it was.
    EXPECT_EQ(readFile(dir.path() / "curves.txt"), "# mine\n" + definition + "\n");

    // A bad line says where and what.
    writeFile(dir.path() / "bad.txt", "r(t) = 1\nx(t) = son(t); y(t) = t\n");
    const RunResult bad =
        runTool({"--curves", (dir.path() / "bad.txt").string(), "--trace", "-"}, scratch);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 2, column 8"), std::string::npos) << bad.err;
}

// --- Scenes -------------------------------------------------------------------------------------

TEST(RenderTool, APictureReopensToTheSamePictureByteForByte)
{
    TempDir dir;
    TempDir scratch;
    const auto at = [&](const char* name) { return (dir.path() / name).string(); };
    // Chosen to strain the way a scene is written and read back: a name beyond ASCII, a negative
    // zero, a very small pan, no layers, and the switches for scales, fineness and theme.
    const std::vector<std::vector<std::string>> views = {
        {"--curve", "Cardiod", "--layers", "curve,pedal,evolute,doddle", "--q", "1,0.5"},
        {"--define", "r(t) = cos(5*t); name = Rose \u03b8", "--layers", "all", "--q", "0.3,-0.0",
         "--zoom", "1.5", "--pan", "0.1,1e-9", "--size", "123x77"},
        {"--curve", "wacky 1", "--layers", "none", "--inverse-radius", "3", "--offset", "0.01"},
        {"--curve", "Circle", "--equal-scales", "--fine", "--size", "300x100", "--theme", "light",
         "--layers", "grid,curve"},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(joined(view));
        std::vector<std::string> first = view;
        // The list alternates options and file names; only those not starting with a dash are
        // placed in the directory.
        for (const char* output :
             {"--png", "a.png", "--svg", "a.svg", "--save-scene", "a.vorbel", "--trace", "a.txt"})
            first.push_back(output[0] == '-' ? output : at(output));
        ASSERT_EQ(runTool(first, scratch).status, 0);

        // The picture, its SVG and the scene file each give back the same scene.
        for (const char* source : {"a.png", "a.svg", "a.vorbel"}) {
            SCOPED_TRACE(source);
            // The second run gets no view options, so whatever it draws has to come from the
            // source. The b files are overwritten for each source, and the fatal status check
            // keeps a failed run from being judged by the files of the one before.
            const RunResult again = runTool({"--scene", at(source), "--png", at("b.png"), "--svg",
                                             at("b.svg"), "--trace", at("b.txt")},
                                            scratch);
            ASSERT_EQ(again.status, 0) << again.err;
            // An item the tool did not recognise would be reported here, so the scenes it writes
            // must consist of items it can read.
            EXPECT_EQ(again.err, "");
            // The picture can itself be opened as a scene, so equal bytes also mean that the scene
            // it carries was written the same way again.
            EXPECT_EQ(readFile(at("b.png")), readFile(at("a.png")));
            EXPECT_EQ(readFile(at("b.svg")), readFile(at("a.svg")));
            EXPECT_EQ(readFile(at("b.txt")), readFile(at("a.txt")));
        }
    }
}

TEST(RenderTool, OptionsOverrideTheScenesItems)
{
    TempDir dir;
    TempDir scratch;
    const std::string scene = (dir.path() / "lesson.vorbel").string();
    writeFile(scene, "vorbel-scene 1; curve = Cardiod; layers = curve,pedal; q = 1, 0.5; "
                     "size = 200x150; colour = blue\n");
    // Overrides q and the layers but not the size; the plain run below has to ask for 200x150
    // itself to match.
    const RunResult run = runTool(
        {"--scene", scene, "--q", "-1,0.25", "--layers", "curve,doddle", "--trace", "-"}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    // An item this build does not know is reported, and the run goes on.
    EXPECT_NE(run.err.find("unknown item \"colour\" ignored"), std::string::npos) << run.err;
    const RunResult plain = runTool({"--curve", "Cardiod", "--layers", "curve,doddle", "--q",
                                     "-1,0.25", "--size", "200x150", "--trace", "-"},
                                    scratch);
    EXPECT_EQ(firstDifference(run.out, plain.out), "");

    // The scene of the options, written out, names them all.
    const RunResult saved =
        runTool({"--scene", scene, "--zoom", "2", "--save-scene", "-"}, scratch);
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Items that neither the scene nor an option gave appear with their defaults, zoom has the
    // option's value, and the unknown colour is gone.
    EXPECT_EQ(saved.out, "vorbel-scene 1; curve = Cardiod; layers = curve,pedal; q = 1, 0.5; "
                         "zoom = 2; pan = 0, 0; inverse-radius = 1; offset = 0.5; "
                         "size = 200x150\n");
}

// The smallest box [left, right] x [top, bottom] of the pixels of one colour, in pixels.
struct PixelBox {
    // Starts inside out, so the first matching pixel sets all four sides. If none matches, right
    // stays -1, which tests use to ask whether a colour occurs at all.
    int left = INT32_MAX;
    int top = INT32_MAX;
    int right = -1;
    int bottom = -1;
};

PixelBox boxOfColour(const DecodedPng& png, Rgb colour)
{
    PixelBox box;
    for (int y = 0; y < static_cast<int>(png.height); ++y) {
        for (int x = 0; x < static_cast<int>(png.width); ++x) {
            // Looks for the exact colour, so a pixel blended with the background would not count.
            if (png.at(x, y) != colour)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

TEST(RenderTool, EqualScalesDrawTheUnitCircleRoundAndCentred)
{
    TempDir dir;
    TempDir scratch;
    const std::string png = (dir.path() / "circle.png").string();
    // Wide, tall and nearly square, the last with odd sides. The text goes to the tool and the
    // numbers to the checks, so the two must be kept in step.
    const struct {
        const char* size;
        int width, height;
    } areas[] = {{"800x400", 800, 400}, {"300x700", 300, 700}, {"475x455", 475, 455}};
    for (const auto& area : areas) {
        SCOPED_TRACE(area.size);
        const RunResult run = runTool(
            {"--curve", "Circle", "--equal-scales", "--size", area.size, "--png", png}, scratch);
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedPng picture = decodePng(readFile(png));
        ASSERT_EQ(picture.width, static_cast<std::uint32_t>(area.width));
        const PixelBox box = boxOfColour(picture, kCurveColor);
        // The circle's window is 6 x 6 units; the shorter side of the area spans it, so the unit
        // circle is a third of that side across, in both directions: to a pixel of each other,
        // and to two of the third (each end is truncated to a whole pixel, rows upward).
        const double across = std::min(area.width, area.height) / 3.0;
        EXPECT_NEAR(box.right - box.left, box.bottom - box.top, 1.0);
        // The box's sides are themselves pixels of the circle, hence the 1 added to get the number
        // of pixels covered.
        EXPECT_NEAR(box.right - box.left + 1, across, 2.0);
        EXPECT_NEAR(box.bottom - box.top + 1, across, 2.0);
        // Centred: as far from the left edge as from the right, and from the top as the bottom.
        EXPECT_NEAR(box.left, area.width - 1 - box.right, 2.0);
        EXPECT_NEAR(box.top, area.height - 1 - box.bottom, 2.0);
    }
}

// The curve's pixels down column x from the top, as a run: its first row and its length.
std::pair<int, int> runDown(const DecodedPng& png, int x, Rgb colour)
{
    // If the colour does not occur in the column, the result is the picture's height and a length
    // of 0.
    int top = 0;
    while (top < static_cast<int>(png.height) && png.at(x, top) != colour)
        ++top;
    int bottom = top;
    while (bottom < static_cast<int>(png.height) && png.at(x, bottom) == colour)
        ++bottom;
    return {top, bottom - top};
}

TEST(RenderTool, LineWidthAndScaleWidenTheLines)
{
    TempDir dir;
    TempDir scratch;
    const std::string png = (dir.path() / "wide.png").string();
    const std::string svg = (dir.path() / "wide.svg").string();
    // The unit circle's top crosses the middle column as a flat stretch one pixel thick; a pen N
    // pixels wide stamps N rows there, (N - 1) / 2 of them above the thin line's row. A scale of
    // S draws the view of S times the size with a pen S times as wide.
    const struct {
        int width;
        int scale;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", scale " + std::to_string(c.scale));
        // The reference circle is drawn straight at the enlarged size with the default pen, so the
        // top row found for it can be compared with the scaled picture's.
        const int across = 300 * c.scale;
        const std::string size = std::to_string(across) + "x" + std::to_string(across);
        ASSERT_EQ(runTool({"--curve", "Circle", "--size", size, "--png", png}, scratch).status, 0);
        // Decoded at once, because the next run writes to the same file. The run of one row
        // confirms that the middle column crosses the flat stretch and not a slanted part.
        const auto [thinTop, thinRows] = runDown(decodePng(readFile(png)), across / 2, kCurveColor);
        ASSERT_EQ(thinRows, 1);

        const RunResult run = runTool({"--curve", "Circle", "--size", "300x300", "--line-width",
                                       std::to_string(c.width), "--scale", std::to_string(c.scale),
                                       "--png", png, "--svg", svg},
                                      scratch);
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedPng picture = decodePng(readFile(png));
        ASSERT_EQ(picture.width, static_cast<std::uint32_t>(across));
        ASSERT_EQ(picture.height, static_cast<std::uint32_t>(across));
        const int strokes = c.width * c.scale;
        const auto [top, rows] = runDown(picture, across / 2, kCurveColor);
        EXPECT_EQ(rows, strokes);
        // Integer division, so an even pen has one row more below than above: with 8 rows, 3 lie
        // above the thin line's row and 4 below; with 3 rows it is one on each side.
        EXPECT_EQ(top, thinTop - (strokes - 1) / 2);
        EXPECT_NE(readFile(svg).find("stroke-width=\"" + std::to_string(strokes) + "\""),
                  std::string::npos);
    }
    // Widths on either side of the 1 to 3 drawn above, a scale of 9, and a size that becomes
    // 32768x32768 only after scaling, so the size has to be checked after the multiplication.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--line-width", "4", "--trace", "-"},
          {"--line-width", "0", "--trace", "-"},
          {"--scale", "9", "--trace", "-"},
          {"--scale", "2", "--size", "16384x16384", "--trace", "-"}}) {
        SCOPED_TRACE(joined(bad));
        const RunResult refused = runTool(bad, scratch);
        EXPECT_EQ(refused.status, kRefused);
    }
}

TEST(RenderTool, TheLightThemeDrawsOnWhite)
{
    TempDir dir;
    TempDir scratch;
    const std::string png = (dir.path() / "light.png").string();
    const RunResult run = runTool(
        {"--curve", "Circle", "--theme", "light", "--size", "120x90", "--png", png}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng picture = decodePng(readFile(png));
    EXPECT_EQ(picture.at(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture.at(119, 89), (Rgb{255, 255, 255}));
    // The curve, white on grey in the dark theme, is black here, and nothing is grey.
    EXPECT_GT(boxOfColour(picture, Rgb{0, 0, 0}).right, 0);
    // A right side of -1 is the empty box, so no pixel has the dark theme's background.
    EXPECT_EQ(boxOfColour(picture, kBackgroundGray).right, -1);
    const RunResult refused = runTool({"--theme", "blue", "--trace", "-"}, scratch);
    EXPECT_EQ(refused.status, kRefused);
    EXPECT_NE(refused.err.find("--theme: expected light or dark"), std::string::npos)
        << refused.err;
}

TEST(RenderTool, HelpIsUsageOnStandardOutput)
{
    TempDir scratch;
    const RunResult run = runTool({"--help"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: vorbel-render", 0), 0u) << run.out;
    // Goes through the table itself, so a layer added there without a mention in the help fails
    // here.
    for (const LayerKind& layer : kLayers)
        EXPECT_NE(run.out.find(layer.name), std::string::npos) << layer.name;
    for (const char* option : {"--inverse-radius K", "--offset D"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace

namespace {

// Takes both lists by value, so a shared base such as view stays as it was for the next run. The
// added options come last, and calls can be nested.
std::vector<std::string> withArgs(std::vector<std::string> args, std::vector<std::string> more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

// Each frame is the picture --t gives at the frame's t, scene and all; a typed curve with every
// layer on, so each construction takes part.
TEST(RenderTool, EachFrameIsThePictureOfItsT)
{
    TempDir dir;
    TempDir scratch;
    const std::vector<std::string> view = {"--define", "r(t) = 1 + cos(t)", "--layers", "all",
                                           "--q",      "0.3,0.2",           "--size",   "160x120"};
    // Two patterns in one run, one padded with zeros and one not, each filled with the frame's
    // number counted from 0.
    const RunResult frames =
        runTool(withArgs(view, {"--t", "0.5..2", "--frames", "4", "--png", dir / "frame%03d.png",
                                "--trace", dir / "frame%d.trace"}),
                scratch);
    ASSERT_EQ(frames.status, 0) << frames.err;
    EXPECT_EQ(
        listing(dir.path()),
        (std::set<std::string>{"frame000.png", "frame001.png", "frame002.png", "frame003.png",
                               "frame0.trace", "frame1.trace", "frame2.trace", "frame3.trace"}));
    // Gathers the traces, so that equal frames collapse into one entry and show in the count at
    // the end.
    std::set<std::string> distinct;
    for (int i = 0; i < 4; ++i) {
        // t_i = A + i (B - A) / (N - 1), given back with seventeen digits.
        const double t = 0.5 + i * (2.0 - 0.5) / 3;
        char text[32];
        // Seventeen significant digits bring a double back exactly, so the single run gets the
        // very t meant here and the files can be compared byte for byte.
        std::snprintf(text, sizeof text, "%.17g", t);
        // A directory for each frame's single run, removed with it, so nothing of an earlier frame
        // can be compared by mistake.
        TempDir single;
        const RunResult one = runTool(withArgs(view, {"--t", text, "--png", single / "one.png",
                                                      "--trace", single / "one.trace"}),
                                      scratch);
        ASSERT_EQ(one.status, 0) << one.err;
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.png", i);
        EXPECT_EQ(readFile(dir.path() / name), readFile(single.path() / "one.png")) << name;
        const std::string trace = readFile(dir.path() / ("frame" + std::to_string(i) + ".trace"));
        EXPECT_EQ(trace, readFile(single.path() / "one.trace")) << i;
        distinct.insert(trace);
    }
    // Guards against a run in which the single pictures and the frames agree only because t has no
    // effect.
    EXPECT_EQ(distinct.size(), 4u) << "the cursor moves from frame to frame";
}

// A constant set on the command line draws the curve whose definition says so, scene and all;
// later settings of the same name win, and constants built on it follow.
TEST(RenderTool, SetConstantsDrawTheDefinitionThatSaysSo)
{
    TempDir dir;
    TempDir scratch;
    const std::vector<std::string> view = {"--layers", "curve,evolute", "--size",
                                           "160x120",  "--t",           "1"};
    // Uses both spellings of the option, with a space and with an equals sign. The later 1.5 wins
    // over 0.5, and b follows as 2 * 1.5 = 3, so the definition below that says a = 1.5 must give
    // the same picture.
    const RunResult set =
        runTool(withArgs(view, {"--define", "a = 1; b = 2*a; x(t) = a*cos(t); y(t) = b*sin(t)",
                                "--set", "a=0.5", "--set=a=1.5", "--png", dir / "set.png"}),
                scratch);
    ASSERT_EQ(set.status, 0) << set.err;
    const RunResult said =
        runTool(withArgs(view, {"--define", "a = 1.5; b = 2*a; x(t) = a*cos(t); y(t) = b*sin(t)",
                                "--png", dir / "said.png"}),
                scratch);
    ASSERT_EQ(said.status, 0) << said.err;
    EXPECT_EQ(readFile(dir.path() / "set.png"), readFile(dir.path() / "said.png"));
}

// A curve given by an equation: drawn where its zero set is, reopened from its picture, its
// constants set, and its faults refused with their column. The folium x^3 + y^3 = 3a x y is
// sampled here from its own parametrization x = 3at / (1 + t^3), y = 3at^2 / (1 + t^3).
TEST(RenderTool, EquationsAreDrawnReopenedAndSet)
{
    TempDir dir;
    TempDir scratch;
    const auto at = [&](const char* name) { return (dir.path() / name).string(); };
    const std::string folium =
        "x^3 + y^3 = 3a x y; a = 1; window = -3 .. 3, -3 .. 3; name = Folium";
    // Must match the size in view below; the sample coordinates and the pixel loops are built on
    // it.
    constexpr int kSide = 240;
    // Half the side of the square round the origin in which drawn pixels are not held against the
    // samples.
    constexpr double kNodeBoxPixels = 5.0;
    const std::vector<std::string> view = {"--layers", "curve", "--size", "240x240"};
    const RunResult drawn =
        runTool(withArgs(view, {"--define", folium, "--png", at("f.png"), "--svg", at("f.svg"),
                                "--save-scene", at("f.vorbel"), "--trace", at("f.txt")}),
                scratch);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const DecodedPng picture = decodePng(readFile(at("f.png")));
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(kSide));

    // The window -3 .. 3 spans the square area; rows run downward.
    const double perPixel = 6.0 / kSide;
    std::vector<std::pair<double, double>> samples;
    // t runs from -20 to 20 in steps of 0.0005. What lies beyond stays within about 6 pixels of
    // the origin: at t = 20 the point is near (0.0075, 0.15).
    for (int i = -40000; i <= 40000; ++i) {
        const double t = i / 2000.0;
        // At t = -1, reached exactly at i = -2000, the denominator is zero and the curve runs off
        // to infinity.
        if (std::fabs(1.0 + t * t * t) < 1e-9)
            continue;
        const double x = 3.0 * t / (1.0 + t * t * t);
        const double y = 3.0 * t * t / (1.0 + t * t * t);
        // Keeps the points inside the window and converts them to pixels with y turned downward: t
        // = 1 gives (1.5, 1.5), which lands at (180, 60).
        if (std::fabs(x) < 3.0 && std::fabs(y) < 3.0)
            samples.push_back({(x + 3.0) / perPixel, (3.0 - y) / perPixel});
    }
    // Distance in pixels to the closest sample, found by looking through them all; with no samples
    // it would stay huge and fail the check below.
    const auto nearest = [&](double px, double py) {
        double best = 1e300;
        for (const auto& [sx, sy] : samples)
            best = std::min(best, std::hypot(sx - px, sy - py));
        return best;
    };
    int drawnPixels = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (picture.at(x, y) != kCurveColor)
                continue;
            ++drawnPixels;
            // The node at the origin is shut in a small box drawn round it, a few pixels across.
            const double fromNode =
                std::max(std::fabs(x + 0.5 - kSide / 2.0), std::fabs(y + 0.5 - kSide / 2.0));
            // Measured as the larger of the two offsets, so the region left out is a square. Its
            // pixels still count as drawn.
            if (fromNode <= kNodeBoxPixels)
                continue;
            // Half a pixel is added to compare the pixel's centre with the samples, which are not
            // rounded.
            EXPECT_LT(nearest(x + 0.5, y + 0.5), 2.0)
                << "a pixel off the folium at " << x << ", " << y;
        }
    }
    // Every part of the folium in view is drawn: the loop and both arms.
    for (std::size_t i = 0; i < samples.size(); i += 97) {
        // The opposite direction to the loop before: that one finds pixels without a curve, this
        // one finds curve without pixels. Every 97th sample is enough, as neighbours lie close
        // together.
        const int px = static_cast<int>(samples[i].first);
        const int py = static_cast<int>(samples[i].second);
        bool found = false;
        // Accepts a drawn pixel up to two away in each direction and stops at the first one.
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const int x = px + dx;
                const int y = py + dy;
                // The bounds come first in the condition because at() does not check them, and
                // samples near the window's edge have neighbours outside the picture.
                found =
                    x >= 0 && y >= 0 && x < kSide && y < kSide && picture.at(x, y) == kCurveColor;
            }
        EXPECT_TRUE(found) << "nothing drawn near " << px << ", " << py;
    }
    EXPECT_GT(drawnPixels, kSide);

    // The picture, its SVG and the scene file each give back the same picture.
    for (const char* source : {"f.png", "f.svg", "f.vorbel"}) {
        SCOPED_TRACE(source);
        // No definition, size or layers are given, so the equation has to survive in each of the
        // three kinds of file.
        const RunResult again = runTool({"--scene", at(source), "--png", at("g.png"), "--svg",
                                         at("g.svg"), "--trace", at("g.txt")},
                                        scratch);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(readFile(at("g.png")), readFile(at("f.png")));
        EXPECT_EQ(readFile(at("g.svg")), readFile(at("f.svg")));
        EXPECT_EQ(readFile(at("g.txt")), readFile(at("f.txt")));
    }

    // --set draws what the definition with that value draws, and not what the first did.
    const std::string wider =
        "x^3 + y^3 = 3a x y; a = 0.5; window = -3 .. 3, -3 .. 3; name = Folium";
    ASSERT_EQ(
        runTool(withArgs(view, {"--define", folium, "--set", "a=0.5", "--png", at("set.png")}),
                scratch)
            .status,
        0);
    ASSERT_EQ(runTool(withArgs(view, {"--define", wider, "--png", at("said.png")}), scratch).status,
              0);
    EXPECT_EQ(readFile(at("set.png")), readFile(at("said.png")));
    // Without this, a --set that did nothing and a definition whose constant was ignored would
    // still agree.
    EXPECT_NE(readFile(at("set.png")), readFile(at("f.png")));

    // A curve file holds equations as it holds typed curves.
    writeFile(dir.path() / "curves.txt", "r(t) = 1; name = Round\n" + folium + "\n");
    // The folium is on the second line behind a typed curve, so it must be picked by its name and
    // not by being first.
    ASSERT_EQ(runTool(withArgs(view, {"--curves", at("curves.txt"), "--curve", "Folium", "--png",
                                      at("listed.png")}),
                      scratch)
                  .status,
              0);
    EXPECT_EQ(readFile(at("listed.png")), readFile(at("f.png")));

    // No real point: nothing drawn, and no error.
    const RunResult none =
        runTool(withArgs(view, {"--define", "x^2 + y^2 = -1", "--png", at("none.png")}), scratch);
    ASSERT_EQ(none.status, 0) << none.err;
    // The empty box again: the run succeeds and still writes a picture, with no pixel in the
    // curve's colour.
    EXPECT_EQ(boxOfColour(decodePng(readFile(at("none.png"))), kCurveColor).right, -1);

    // An equation of t and an identity are refused, each in one line naming its column.
    const struct {
        const char* definition;
        // In the first, t is the thirteenth character; in the second the equals sign, the third,
        // is the place named, since no single term is at fault.
        const char* column;
    } refusals[] = {{"x^2 + y^2 = t", "column 13"}, {"x = x", "column 3"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.definition);
        const RunResult run = runTool(
            withArgs(view, {"--define", refusal.definition, "--png", at("bad.png")}), scratch);
        expectOneRefusalLine(run);
        EXPECT_NE(run.err.find(refusal.column), std::string::npos) << run.err;
        // A refused definition must not leave even an empty picture behind.
        EXPECT_FALSE(fs::exists(at("bad.png")));
    }
}

// A construction is drawn when --layers names it (letter case ignored, quoted with its space) or
// names no layer list at all, and not when a list leaves it out; a file of constructions, and a
// scene saved with them, draw the same picture; a bad line of the file is refused with its place.
TEST(RenderTool, ConstructionsAreDrawnAsTheLayersNameThem)
{
    TempDir dir;
    TempDir scratch;
    // Adds to (px, py) the vector (tx, ty) times the dot product of q - p with it. The name holds
    // a space on purpose, which is why --layers has to quote it.
    const std::string pedal = "name = Pedal again; x = px + ((qx - px)*tx + (qy - py)*ty)*tx; "
                              "y = py + ((qx - px)*tx + (qy - py)*ty)*ty";
    const std::vector<std::string> view = {"--curve", "Clover", "--size",
                                           "160x120", "--q",    "0.3,0.2"};
    // Runs the shared view with more options and returns the trace. A failing status is recorded
    // but does not stop the test, so the comparisons that follow still run.
    const auto trace = [&](std::vector<std::string> more) {
        const RunResult run = runTool(withArgs(withArgs(view, more), {"--trace", "-"}), scratch);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    const std::string plain = trace({"--layers", "curve"});
    // The quotation marks are part of the argument itself; no shell removes them, so the tool has
    // to read them as grouping the name.
    const std::string named = trace({"--construct", pedal, "--layers", "curve,\"PEDAL again\""});
    EXPECT_NE(named, plain);
    // Defining a construction does not draw it: with a list that leaves it out, the trace is that
    // of the plain curve.
    EXPECT_EQ(trace({"--construct", pedal, "--layers", "curve"}), plain);
    // The legend lists it after the built-in layers.
    const std::string legend =
        trace({"--construct", pedal, "--layers", "curve,legend,\"Pedal again\""});
    // A missing "PEDAL AGAIN" would give npos, which is larger than any position, and so pass this
    // comparison; the next check covers that.
    EXPECT_LT(legend.find("CURVE"), legend.find("PEDAL AGAIN")) << legend;
    EXPECT_NE(legend.find("PEDAL AGAIN"), std::string::npos) << legend;
    writeFile(dir / "constructions.txt", "# kept\n" + pedal + "\n");
    EXPECT_EQ(
        trace({"--constructions", dir / "constructions.txt", "--layers", "curve,\"pedal again\""}),
        named);
    const RunResult saved =
        runTool(withArgs(view, {"--construct", pedal, "--layers", "curve,\"Pedal again\"",
                                "--save-scene", dir / "scene.vorbel"}),
                scratch);
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The construction and the layer list come from the scene alone here; the options repeated
    // beside it have the values it was saved with.
    EXPECT_EQ(trace({"--scene", dir / "scene.vorbel"}), named);

    writeFile(dir / "bad.txt", pedal + "\nx = px +; y = py\n");
    const RunResult bad =
        runTool(withArgs(view, {"--constructions", dir / "bad.txt", "--trace", "-"}), scratch);
    expectOneRefusalLine(bad);
    EXPECT_NE(bad.err.find("line 2, column 9: "), std::string::npos) << bad.err;
}

namespace {

// Splits at every comma and knows no quoting. Empty fields are kept, "a,,b" giving three, which
// the check of the empty t2 column depends on.
std::vector<std::string> csvFields(const std::string& line)
{
    // Starts with one empty field, so the first character has somewhere to go; an empty line gives
    // one empty field, not none.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Drops the line ends; a newline at the end of the text does not add an empty last line, so the
// count is that of the rows written.
std::vector<std::string> csvLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

// The cardioid r = 2 (1 + cos t), t in [-pi, pi]: x = r cos t, y = r sin t. Its cusp is the pole,
// at t = +-pi; x' = -2 sin t (1 + 2 cos t) is 0 at t = 0 and +-2 pi / 3, y' = 2 (cos t + cos 2t)
// at t = +-pi / 3 (and at the cusp); the curvature 3 / (8 |cos(t / 2)|) is least at t = 0.
TEST(RenderTool, ListPointsWritesTheCardioidsPointsAsCsv)
{
    const double pi = std::acos(-1.0);
    // The curve from its formula, giving expected positions that owe nothing to the tool's own
    // evaluation.
    const auto cardioid = [](double t, double& x, double& y) {
        const double r = 2.0 * (1.0 + std::cos(t));
        x = r * std::cos(t);
        y = r * std::sin(t);
    };
    // Fixes the order of rows too: grouped by kind, and by rising t within a kind. The parameter 0
    // appears twice, since the point there is both a vertex and one with a vertical tangent.
    const struct {
        const char* kind;
        double t;
    } expected[] = {
        {"cusp", -pi},
        {"vertex", 0.0},
        {"horizontal", -pi / 3},
        {"horizontal", pi / 3},
        {"vertical", -2 * pi / 3},
        {"vertical", 0.0},
        {"vertical", 2 * pi / 3},
    };
    constexpr double kTolerance = 1e-9;

    TempDir dir;
    TempDir scratch;
    const RunResult toFile =
        runTool({"--curve", "Cardiod", "--list-points", dir / "points.csv"}, scratch);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(listing(dir.path()), std::set<std::string>{"points.csv"});
    const std::vector<std::string> lines = csvLines(readFile(dir.path() / "points.csv"));
    // One row for each expected point and one for the header. Fatal, because the rows are then
    // read by index.
    ASSERT_EQ(lines.size(), std::size(expected) + 1) << readFile(dir.path() / "points.csv");
    EXPECT_EQ(lines[0], "kind,x,y,t,t2,proven");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(lines[i + 1]);
        const std::vector<std::string> fields = csvFields(lines[i + 1]);
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields[0], expected[i].kind);
        // Compared below by the remainder of the difference over 2 pi, so a cusp written at pi
        // instead of -pi differs by a full turn and leaves 0.
        const double t = std::stod(fields[3]);
        // The cusp sits on the seam, where t = -pi and t = pi are the same point.
        EXPECT_NEAR(std::remainder(t - expected[i].t, 2 * pi), 0.0, kTolerance);
        double x = 0.0;
        double y = 0.0;
        // Evaluated at the expected t, not at the one read from the row, so x and y are checked
        // independently of the t column.
        cardioid(expected[i].t, x, y);
        EXPECT_NEAR(std::stod(fields[1]), x, kTolerance);
        EXPECT_NEAR(std::stod(fields[2]), y, kTolerance);
        EXPECT_EQ(fields[4], "");
        EXPECT_EQ(fields[5], "yes");
    }

    // The same bytes on standard output, and once beside a run of frames.
    const RunResult toOutput = runTool({"--curve", "cardiod", "--list-points", "-"}, scratch);
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, readFile(dir.path() / "points.csv"));
    // Two frames but one table: the points belong to the curve, not to a frame, so the file name
    // needs no number and the bytes are those of the run without frames.
    const RunResult withFrames =
        runTool({"--curve", "Cardiod", "--size", "8x6", "--t", "0..1", "--frames", "2", "--png",
                 dir / "f%d.png", "--list-points", dir / "again.csv"},
                scratch);
    EXPECT_EQ(withFrames.status, 0) << withFrames.err;
    EXPECT_EQ(listing(dir.path()),
              (std::set<std::string>{"points.csv", "again.csv", "f0.png", "f1.png"}));
    EXPECT_EQ(readFile(dir.path() / "again.csv"), readFile(dir.path() / "points.csv"));
}

// A circle's constant curvature gives no vertex, and the run says why on standard error.
TEST(RenderTool, ListPointsSaysWhyACircleHasNoVertex)
{
    TempDir scratch;
    const RunResult run = runTool({"--curve", "Circle", "--list-points", "-"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("vertex"), std::string::npos) << run.out;
    // The header row is there all the same, so a reader of the table can rely on it whichever
    // kinds are missing.
    EXPECT_EQ(run.out.rfind("kind,x,y,t,t2,proven\n", 0), 0u) << run.out;
    // The reason goes to standard error with status 0, which keeps standard output clean CSV.
    EXPECT_NE(run.err.find("vorbel-render: --list-points: vertex: "), std::string::npos) << run.err;
}
