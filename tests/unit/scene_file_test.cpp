// Scene files: a scene written and read back is the same scene and draws the same trace; a hand
// edit reads as the options would; bad input is refused in one line; pictures carry their scene;
// the constructions a scene carries and the list of layers that names them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "canvas/trace_canvas.h"
#include "files/scene_file.h"
#include "files/view_options.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "view/window_state.h"

namespace {

namespace fs = std::filesystem;

// The constants a and b make this curve playable by constant, which the animation tests need. The
// text holds no quote or backslash, so tests can set it between the quotes of a define item as it
// stands.
constexpr const char* kEllipse = "a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t); name = Ellipse";

// A window with the built-in curves and one typed curve in its table.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built-in curves go in first, then the typed one, and only then is a name looked up.
        // The fatal assertion in between keeps the test body from running when the typed curve is
        // not accepted.
        window.loadCurves();
        ASSERT_TRUE(window.defineTypedCurve(kEllipse).done);
        window.makeCurrent(window.curveIndexByName("Cardiod"));
    }

    // The scene the text reads as, shown in a window of its own as File > Open shows it.
    Scene reread(const std::string& text)
    {
        // The text is read against the fixture's window, whose table holds the typed Ellipse, but
        // shown in a window that has only the built-in curves. A typed curve must therefore travel
        // in the reading itself. The check is EXPECT because gtest's fatal assertions cannot be
        // used in a function that returns a value.
        const SceneReading reading = readSceneText(text, window);
        EXPECT_TRUE(reading.ok()) << reading.error << "\n" << text;
        WindowState shown;
        shown.loadCurves();
        applySceneReading(shown, reading);
        // The scene is copied out before the local window goes. Its curve is held by a smart
        // pointer, so the result can still be drawn afterwards.
        return shown.scene;
    }

    static std::string traceOf(const Scene& scene)
    {
        // The drawing is recorded as text, so two pictures can be compared as strings. Traces are
        // comparable only because each is made at this same size of 160 by 120.
        TraceCanvas canvas;
        renderPlot(scene, {&canvas, 160, 120});
        return canvas.text();
    }

    WindowState window;
};

// Compares the bytes because == takes -0.0 and 0.0 for equal. A scene with q = -0.0 must come back
// with its sign, and this tells the two apart.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The same scene: the same curve (by its name, or a typed curve by its definition) and every
// number by its bits.
::testing::AssertionResult sameScene(const Scene& a, const Scene& b)
{
    // A typed curve is compared by its whole definition, since two different formulas may carry
    // the same name. Both scenes must have a curve: the pointer is followed without a test for
    // null.
    const auto definition = [](const Scene& s) {
        const auto* typed = dynamic_cast<const qv_curve_typed*>(s.curve.get());
        return typed != nullptr ? typed->definition : std::string(s.curve->name);
    };
    if (definition(a) != definition(b))
        return ::testing::AssertionFailure() << definition(a) << " vs " << definition(b);
    // Both arrays list the fields in the same order, and a failure reports the index: number 0 is
    // the zoom, 3 is the x of the pedal point, 6 the offset distance. A field added to one array
    // must be added to the other at the same place.
    const double as[] = {a.zoom,         a.panOffset.x,   a.panOffset.y,   a.pedalPoint.x,
                         a.pedalPoint.y, a.inverseRadius, a.offsetDistance};
    const double bs[] = {b.zoom,         b.panOffset.x,   b.panOffset.y,   b.pedalPoint.x,
                         b.pedalPoint.y, b.inverseRadius, b.offsetDistance};
    for (std::size_t i = 0; i < std::size(as); ++i) {
        if (!sameBits(as[i], bs[i]))
            return ::testing::AssertionFailure()
                   << "number " << i << ": " << as[i] << " vs " << bs[i];
    }
    if (a.layers != b.layers)
        return ::testing::AssertionFailure() << a.layers << " vs " << b.layers;
    // The value of t counts only while the cursor is on. The text leaves t out while it is off, so
    // a scene with t = 0.3 and no cursor may read back with another t and still be the same scene.
    if (a.tCursor != b.tCursor || (a.tCursor && !sameBits(a.t, b.t)))
        return ::testing::AssertionFailure()
               << "t-cursor " << a.tCursor << " at " << a.t << " vs " << b.tCursor << " at " << b.t;
    if (a.theme != b.theme || a.lineWidth != b.lineWidth)
        return ::testing::AssertionFailure() << "another theme or line width";
    if (a.fine != b.fine || a.equalScales != b.equalScales)
        return ::testing::AssertionFailure()
               << "fine " << a.fine << " vs " << b.fine << ", equal scales " << a.equalScales
               << " vs " << b.equalScales;
    if (a.animation.playing != b.animation.playing ||
        !sameBits(a.animation.runSeconds, b.animation.runSeconds) ||
        a.animation.qFollowsT != b.animation.qFollowsT)
        return ::testing::AssertionFailure()
               << "playing \"" << a.animation.playing << "\" at " << a.animation.runSeconds
               << " s, Q follows t " << a.animation.qFollowsT << " vs \"" << b.animation.playing
               << "\" at " << b.animation.runSeconds << " s, " << b.animation.qFollowsT;
    // Constructions take no part in this comparison; CarriesTheConstructions compares them one by
    // one.
    return ::testing::AssertionSuccess();
}

TEST_F(SceneFileTest, ScenesReadBackAsTheyWereWrittenAndDrawTheSameTrace)
{
    // The numbers are chosen to strain the writing of doubles: -0.0 must keep its sign, 4.9e-324
    // is the smallest positive double, and 0.6666666666666666 loses bits if fewer digits are
    // written. The layer sets run from empty to all. A row that leaves out the last field has
    // equal scales off.
    const struct {
        const char* curve;
        LayerSet layers;
        double q[2], zoom, pan[2], k, d;
        bool equalScales = false;
    } cases[] = {
        {"Cardiod", layersNamed({"curve", "pedal", "evolute"}), {1, 0.5}, 2, {0.1, 0}, 1, 0.5},
        {"Cardiod", layersNamed({"curve", "pedal"}), {1, 0.5}, 2, {0.1, 0}, 1, 0.5, true},
        {"Circle", LayerSet(), {0, 0}, 1, {0, 0}, 1, 0.5},
        {"Wacky 1", allLayers(), {-0.0, 1e-300}, 1.25, {-2.5e-7, 3}, 0.0625, 7},
        {"Fermat's Spiral (2)",
         layersNamed({"osculating", "inverse"}),
         {0.1, 0.2},
         0.6666666666666666,
         {0, 0},
         2,
         0.25},
        {"Polynomial (5th degree)",
         layersNamed({"normals"}),
         {4.9e-324, -1.7e300},
         1e5,
         {1, -1},
         1e-3,
         1e3},
        {"Ellipse",
         layersNamed({"curve", "normals", "evolute", "osculating"}),
         {2.5, 1.2},
         1,
         {0, 0},
         1,
         0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        window.makeCurrent(window.curveIndexByName(c.curve));
        ASSERT_NE(window.currentCurve(), nullptr);
        window.scene.layers = c.layers;
        window.scene.pedalPoint = {c.q[0], c.q[1], 0};
        // Zoom and pan go through the window's setters, and the result is later compared with
        // window.scene rather than with the row. What must survive is whatever the window kept.
        window.setZoom(c.zoom);
        window.setPanOffset(c.pan[0], c.pan[1]);
        window.scene.inverseRadius = c.k;
        window.scene.offsetDistance = c.d;
        window.scene.equalScales = c.equalScales;

        const std::string text = sceneText(window.scene);
        // Tests both directions at once: the item is present when equal scales are on and absent
        // when they are off.
        EXPECT_EQ(text.find("equal-scales = on") != std::string::npos, c.equalScales) << text;
        // The first newline is also the last byte. Other tests rely on this ending when they cut
        // off one byte to append an item.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
        const Scene back = reread(text);
        EXPECT_TRUE(sameScene(back, window.scene)) << text;
        EXPECT_EQ(traceOf(back), traceOf(window.scene)) << text;
    }
}

TEST_F(SceneFileTest, RandomScenesReadBackAsTheyWereWritten)
{
    // The seed is fixed, so a failing round can be run again. Each value comes from the same
    // generator, so an added or removed draw changes all the scenes after it.
    std::mt19937_64 rng(20261216u);
    // Any finite double, by its bits, or a plain one.
    const auto number = [&](bool positive) {
        // Half of the draws keep raw bits, which may be tiny, huge, infinite or NaN; the loop
        // draws again for the last two. When a positive number is asked for, the sign is dropped
        // first and a zero is then drawn again.
        double value;
        do {
            const std::uint64_t bits = rng();
            std::memcpy(&value, &bits, sizeof value);
            // Gives multiples of 1/256 from -3.90625 to 3.90625: a draw of 0 becomes -1000/256.
            // The cast to double comes before the subtraction, as an unsigned difference would
            // wrap around below zero.
            if (rng() % 2 == 0)
                value = std::ldexp(static_cast<double>(rng() % 2001) - 1000.0, -8);
            if (positive)
                value = std::fabs(value);
        } while (!std::isfinite(value) || (positive && !(value > 0.0)));
        return value;
    };
    for (int round = 0; round < 300; ++round) {
        // The count includes the typed Ellipse from SetUp, so some rounds exercise a typed curve
        // and its constants.
        window.makeCurrent(static_cast<int>(rng() % static_cast<std::uint64_t>(window.curveCount)));
        window.scene.layers = LayerSet(rng());
        window.scene.pedalPoint = {number(false), number(false), 0};
        window.scene.inverseRadius = number(true);
        window.scene.offsetDistance = number(true);
        window.scene.fine = rng() % 2 == 0;
        window.scene.equalScales = rng() % 2 == 0;
        window.scene.theme = rng() % 2 == 0 ? Theme::Light : Theme::Dark;
        window.scene.lineWidth = 1 + static_cast<int>(rng() % 3);
        // Play runs t or nothing on any curve, and a constant only on a typed curve that has it.
        const bool typed = dynamic_cast<const qv_curve_typed*>(window.currentCurve()) != nullptr;
        // The order matters: the first two entries suit every curve, so a modulus of 2 stays
        // within them, while 4 also reaches a and b, the constants of kEllipse.
        const char* const playable[] = {"", "t", "a", "b"};
        window.scene.animation.playing = playable[rng() % (typed ? 4 : 2)];
        // Half the rounds take the default, which the text leaves out. The others take a point
        // between the limits, both included: with limits of 0.5 and 600, a draw of 500000 gives
        // 0.5 + 599.5 * 0.5 = 300.25.
        window.scene.animation.runSeconds =
            rng() % 2 == 0 ? kDefaultRunSeconds
                           : kMinRunSeconds + (kMaxRunSeconds - kMinRunSeconds) *
                                                  static_cast<double>(rng() % 1000001) / 1e6;
        window.scene.animation.qFollowsT = rng() % 2 == 0;
        // Zoom and pan only as the window's own rules let them be.
        window.setZoom(number(true));
        window.setPanOffset(number(false), number(false));
        const std::string text = sceneText(window.scene);
        // Stops at the first scene that differs. The message from sameScene names the field, and
        // the text is printed with it.
        ASSERT_TRUE(sameScene(reread(text), window.scene)) << "round " << round << ": " << text;
    }
}

TEST_F(SceneFileTest, HandWrittenScenesReadAsTheOptionsWould)
{
    // Covers the freedom a hand edit has: items in any order, line breaks between them, blanks
    // around the signs and commas, and a curve name in lower case that still finds Cardiod.
    const Scene scene = reread("  vorbel-scene 1 ;\n  offset = 0.25;layers = curve , pedal;\n"
                               "q = 1 , -0.5 ; curve = cardiod ;\n");
    EXPECT_STREQ(scene.curve->name, "Cardiod");
    EXPECT_EQ(scene.layers, layersNamed({"curve", "pedal"}));
    EXPECT_EQ(scene.pedalPoint.x, 1.0);
    EXPECT_EQ(scene.pedalPoint.y, -0.5);
    EXPECT_EQ(scene.offsetDistance, 0.25);
    // What the text leaves out is the command line's default.
    EXPECT_EQ(scene.zoom, 1.0);
    EXPECT_EQ(scene.inverseRadius, 1.0);

    // The header alone is a complete scene, and each item it lacks falls back to its default.
    const Scene bare = reread("vorbel-scene 1");
    EXPECT_STREQ(bare.curve->name, "Circle");
    EXPECT_EQ(bare.layers, layersNamed({"curve"}));

    // A curve typed into a scene is that of the table with the same definition, else its own.
    const Scene typed = reread("vorbel-scene 1; define = \"" + std::string(kEllipse) + "\"");
    // Compares pointers, not names: the scene must share the very curve object of the table rather
    // than hold an equal copy.
    EXPECT_EQ(typed.curve.get(), window.curveTable[window.curveIndexByName("Ellipse")]);
    // Two layers of escaping meet here. After C++ has read the literal, the scene holds \"hi\"
    // inside its outer quotes, and the reader turns that into plain quotes. The semicolon before
    // name lies within the quotes, so it belongs to the definition and does not end the item.
    const Scene quoted = reread("vorbel-scene 1; define = \"r(t) = 2; name = Say \\\"hi\\\"\"");
    EXPECT_STREQ(quoted.curve->name, "Say \"hi\"");
    const Scene rose = reread("vorbel-scene 1; define = \"r(t) = cos(5*t); name = Rose\"");
    EXPECT_STREQ(rose.curve->name, "Rose");
    EXPECT_EQ(window.curveIndexByName("Rose"), -1) << "opening a scene adds no curve";
}

// The t-cursor is written only when on, so every scene without it reads and writes as before.
TEST_F(SceneFileTest, TheTCursorIsKeptWhenOn)
{
    window.makeCurrent(window.curveIndexByName("Cardiod"));
    window.scene.layers = layersNamed({"curve", "pedal", "osculating"});
    // Set while the cursor is still off, to show that the value alone writes nothing. This double
    // is what 0.1 + 0.2 gives and needs 17 significant digits to come back bit for bit.
    window.scene.t = 0.30000000000000004;
    const std::string off = sceneText(window.scene);
    // The search includes the separator, since a bare "t =" would also match the end of "offset
    // =".
    EXPECT_EQ(off.find("; t ="), std::string::npos) << off;
    EXPECT_FALSE(reread(off).tCursor);

    window.scene.tCursor = true;
    const std::string on = sceneText(window.scene);
    // Dropping the last byte removes the newline, so the text with the cursor must be the old text
    // plus one item at its very end.
    EXPECT_EQ(on, off.substr(0, off.size() - 1) + "; t = 0.30000000000000004\n");
    const Scene back = reread(on);
    EXPECT_TRUE(sameScene(back, window.scene)) << on;
    EXPECT_EQ(traceOf(back), traceOf(window.scene));
    // Guards the check above it: if the drawing ignored the cursor, the equal traces there would
    // prove nothing.
    EXPECT_NE(traceOf(back), traceOf(reread(off)));
}

// The animation is written only where it is not the default, item by item, so every scene
// without it reads and writes as before.
TEST_F(SceneFileTest, TheAnimationIsKeptWhereItIsNotTheDefault)
{
    // Ellipse is used because the cases below play its constants a and b, which a curve without
    // them would refuse.
    window.makeCurrent(window.curveIndexByName("Ellipse"));
    const std::string still = sceneText(window.scene);
    EXPECT_EQ(still.find("play"), std::string::npos) << still;
    EXPECT_EQ(still.find("run-seconds"), std::string::npos) << still;
    EXPECT_EQ(still.find("q-follows-t"), std::string::npos) << still;
    const Scene stillBack = reread(still);
    EXPECT_TRUE(stillBack.animation.playing.empty());
    EXPECT_EQ(stillBack.animation.runSeconds, kDefaultRunSeconds);
    EXPECT_FALSE(stillBack.animation.qFollowsT);

    // The last column is the exact text appended to the still scene. It fixes the order play,
    // run-seconds, q-follows-t, and that an item at its default is skipped: the third row has no
    // play item at all.
    const struct {
        const char* playing;
        double runSeconds;
        bool qFollowsT;
        const char* written;
    } cases[] = {
        {"t", kDefaultRunSeconds, false, "; play = t"},
        {"b", kDefaultRunSeconds, false, "; play = b"},
        {"", 2.5, false, "; run-seconds = 2.5"},
        {"", kDefaultRunSeconds, true, "; q-follows-t = on"},
        {"a", kMaxRunSeconds, true, "; play = a; run-seconds = 600; q-follows-t = on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Replaces the whole animation, so nothing from the previous row remains.
        window.scene.animation = {c.playing, c.runSeconds, c.qFollowsT};
        const std::string text = sceneText(window.scene);
        EXPECT_EQ(text, still.substr(0, still.size() - 1) + c.written + "\n");
        const Scene back = reread(text);
        EXPECT_TRUE(sameScene(back, window.scene)) << text;
        EXPECT_EQ(traceOf(back), traceOf(reread(still))) << "the animation changes no picture";
    }
}

TEST_F(SceneFileTest, UnknownItemsAndNewerVersionsAreReportedAndIgnored)
{
    // Version 3 is newer than the reader knows, yet the reading succeeds. The notes come in a
    // fixed order, the version first and then the unknown items as they stand in the text. The
    // zoom after them is still read.
    const SceneReading reading =
        readSceneText("vorbel-scene 3; curve = Line; colour = blue; grid = on; zoom = 2", window);
    ASSERT_TRUE(reading.ok()) << reading.error;
    // Fatal, because the next lines index the notes and would run past the end of a shorter list.
    ASSERT_EQ(reading.notes.size(), 3u);
    EXPECT_NE(reading.notes[0].find("newer"), std::string::npos) << reading.notes[0];
    EXPECT_NE(reading.notes[1].find("\"colour\""), std::string::npos) << reading.notes[1];
    EXPECT_NE(reading.notes[2].find("\"grid\""), std::string::npos) << reading.notes[2];
    EXPECT_EQ(reading.setup.zoom, 2.0);
}

TEST_F(SceneFileTest, BadScenesAreRefusedInOneLine)
{
    const struct {
        // A std::string rather than a char pointer, because two rows contain a zero byte that
        // would end a C string. Their lengths are given by hand: in the first the zero is byte 29,
        // so 30 bytes reach past it, and in the second all 34 bytes are kept, with the zero right
        // after a backslash inside quotes. A changed row needs a new count.
        std::string text;
        const char* says;
    } cases[] = {
        {"", "not a Vorbel scene"},
        {"curve = Circle", "not a Vorbel scene"},
        {"vorbel-scene 0; curve = Circle", "not a Vorbel scene"},
        {"vorbel-scene one", "not a Vorbel scene"},
        {"vorbel-scene 1; curve = Astroid", "unknown curve \"Astroid\""},
        {"vorbel-scene 1; layers = curve,cusps", "layers: unknown layer \"cusps\""},
        {"vorbel-scene 1; q = 1", "q: expected two numbers"},
        {"vorbel-scene 1; equal-scales = yes", "equal-scales: on or off"},
        {"vorbel-scene 1; theme = sepia", "theme: expected light or dark"},
        {"vorbel-scene 1; line-width = 4", "line-width: expected 1, 2 or 3"},
        {"vorbel-scene 1; zoom = -2", "zoom: must be greater than 0"},
        {"vorbel-scene 1; offset = nan", "offset:"},
        {"vorbel-scene 1; zoom = 1e-308", "beyond the range of numbers"},
        {"vorbel-scene 1; zoom = 4.9e-324", "beyond the range of numbers"},
        {"vorbel-scene 1; curve = Circle; curve = Line", "curve given more than once"},
        {"vorbel-scene 1; curve = Line; define = \"r(t) = 1\"", "cannot be combined"},
        {"vorbel-scene 1; define = \"x(t) = son(t); y(t) = t\"", "define: column"},
        {"vorbel-scene 1; define = \"r(t) = 1", "no closing quote"},
        {"vorbel-scene 1; define = \"r(t) = 1\" extra", "after the closing quote"},
        {"vorbel-scene 1; curve = Cardiod; t = 3.5", "t: 3.5 lies outside the range of"},
        {"vorbel-scene 1; t = nan", "t: \"nan\" is not a finite number"},
        {"vorbel-scene 1; play = s", "play: t or a constant of the curve, not \"s\""},
        {"vorbel-scene 1; curve = Cardiod; play = a", "play: t or a constant of the curve"},
        {"vorbel-scene 1; define = \"a = 1; r(t) = a\"; play = b", "play: t or a constant"},
        {"vorbel-scene 1; run-seconds = 0.25", "run-seconds: seconds from 0.5 to 600"},
        {"vorbel-scene 1; run-seconds = 601", "run-seconds: seconds from 0.5 to 600"},
        {"vorbel-scene 1; run-seconds = nan", "run-seconds: seconds from"},
        {"vorbel-scene 1; run-seconds = 2s", "run-seconds: seconds from"},
        {"vorbel-scene 1; q-follows-t = yes", "q-follows-t: on or off"},
        {"vorbel-scene 1; curve", "expected NAME = VALUE"},
        {"vorbel-scene 1; = Circle", "no name"},
        {std::string("vorbel-scene 1; curve = Circ\0le", 30), "zero byte"},
        {std::string("vorbel-scene 1; curve = \"Circ\\\0le\"", 34), "zero byte"},
        {"vorbel-scene 1; " + std::string(kMaxSceneBytes, ' '), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const SceneReading reading = readSceneText(c.text, window);
        EXPECT_FALSE(reading.ok());
        // Each row gives only a fragment of the message, so the words around it may change freely
        // without breaking the test.
        EXPECT_NE(reading.error.find(c.says), std::string::npos) << reading.error;
        EXPECT_EQ(reading.error.find('\n'), std::string::npos) << reading.error;
        // A refused reading hands over no curve, even when the text named a good one before the
        // error, as in "curve = Circle; curve = Line".
        EXPECT_EQ(reading.curve, nullptr);
    }
}

// --- Pictures ------------------------------------------------------------------------------------

void writeFile(const fs::path& path, const std::string& bytes)
{
    // Binary mode keeps newlines and PNG bytes from being translated. The stream is a temporary,
    // so the file is flushed and closed when the statement ends and can be read at once. An
    // existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for one test, emptied on entry and removed on exit, also when a fatal
// assertion leaves the test early. Create it only inside a running test, since the path uses the
// current test's name, and only once per test, as a second one would get the same path and clear
// it.
struct ScratchFolder {
    ScratchFolder()
        : path(fs::temp_directory_path() /
               ("vorbel-scene-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // A process id can be used again, so a folder left by an earlier run may have this very
        // name.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    fs::path path;
};

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at)
{
    // Each byte goes through unsigned char first: where char is signed, 0x82 would otherwise widen
    // to a number with its upper bits set. The bytes 0, 0, 0, 13 give 13. The caller must make
    // sure that four bytes remain from the position.
    return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// The chunks of a PNG: type and data, each checked against its CRC.
std::vector<std::pair<std::string, std::string>> pngChunks(const std::string& png)
{
    std::vector<std::pair<std::string, std::string>> chunks;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, so it takes 12 bytes plus its data: a header chunk with 13 bytes of data spans
    // 25 and puts the next chunk at 33. Expects a whole picture, as lengths are used as they
    // stand.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndian32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        // The CRC of a PNG chunk covers the type and the data but not the length field, hence the
        // start at at + 4 and the size of length + 4.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4),
                                static_cast<uInt>(length + 4));
        EXPECT_EQ(crc, bigEndian32(png, at + 8 + length)) << type;
        chunks.emplace_back(type, data);
        at += 12 + length;
    }
    return chunks;
}

// The smallest PNG: one grey pixel.
std::string tinyPng()
{
    const unsigned char bytes[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13,
                                   'I',  'H', 'D',  'R',  0,    0,    0,    1,    0,    0, 0, 1,
                                   8,    0,   0,    0,    0,    0x3a, 0x7e, 0x9b, 0x55, 0, 0, 0,
                                   10,   'I', 'D',  'A',  'T',  0x78, 0x9c, 0x63, 0x68, 0, 0, 0,
                                   0x82, 0,   0x81, 0x77, 0xcd, 0x72, 0xb6, 0,    0,    0, 0, 'I',
                                   'E',  'N', 'D',  0xae, 0x42, 0x60, 0x82};
    // The size is passed because the bytes include zeros; without it the string would end at the
    // first of them, right after the signature.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(SceneFileTest, PicturesCarryTheirSceneAndGiveItBack)
{
    ScratchFolder scratch;
    const std::string scene = "vorbel-scene 1; curve = Cardiod; q = 1, 0.5\n";
    // The two bytes \xce\xb8 are one Greek letter in UTF-8. They make this text more than ASCII,
    // which decides the kind of chunk it is stored in.
    const std::string utf8 = "vorbel-scene 1; define = \"r(t) = 1; name = Rose \xce\xb8\"\n";

    for (const std::string& text : {scene, utf8}) {
        const std::string png = pngWithScene(tinyPng(), text);
        const auto chunks = pngChunks(png);
        // The tiny picture has three chunks and the scene adds one. The assertion is fatal because
        // the chunks are indexed next.
        ASSERT_EQ(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].first, "IHDR");
        // Plain text in a tEXt chunk, UTF-8 in an iTXt chunk, right after the header.
        EXPECT_EQ(chunks[1].first, text == scene ? "tEXt" : "iTXt");
        // Both kinds of text chunk begin with a keyword and a zero byte. The keyword has 12
        // letters, so 13 bytes are compared, with the length given so that the zero is included.
        EXPECT_EQ(chunks[1].second.substr(0, 13), std::string("vorbel-scene\0", 13));
        // Cuts the added chunk out again and expects the original byte for byte. The cut starts at
        // 33, which is 8 bytes of signature and 25 of header chunk, and skips 12 bytes plus the
        // chunk's data.
        EXPECT_EQ(png.substr(0, 33) + png.substr(33 + 12 + chunks[1].second.size()), tinyPng());
        writeFile(scratch.path / "a.png", png);
        std::string back;
        // An empty return value means success, with the text in the second argument; otherwise the
        // return value is the reason.
        EXPECT_EQ(sceneTextOfFile((scratch.path / "a.png").string(), back), "");
        EXPECT_EQ(back, text);
    }

    // The formula holds <, & and >, so the scene can come back unchanged only if writing escapes
    // them and reading undoes it.
    const std::string svg = svgWithScene(
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n</svg>\n",
        "vorbel-scene 1; define = \"y(x) = x < 1 & 2 > x\"\n");
    writeFile(scratch.path / "a.svg", svg);
    std::string back;
    EXPECT_EQ(sceneTextOfFile((scratch.path / "a.svg").string(), back), "");
    EXPECT_EQ(back, "vorbel-scene 1; define = \"y(x) = x < 1 & 2 > x\"\n");
    EXPECT_EQ(svg.find("x < 1 &"), std::string::npos) << "escaped in the XML";
}

TEST_F(SceneFileTest, FilesWithoutASceneAreRefusedInOneLine)
{
    ScratchFolder scratch;
    const std::string png = pngWithScene(tinyPng(), "vorbel-scene 1\n");
    const std::string svg = svgWithScene("<svg>\n</svg>\n", "vorbel-scene 1");
    // The cuts fall at chosen places. 40 bytes of the PNG end 7 bytes into the added chunk, which
    // starts at 33; 8 bytes are the signature alone; the SVG stops after "vorbe", in the middle of
    // the scene. The last file is one byte over the limit.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"plain.png", tinyPng(), "PNG picture without a Vorbel scene"},
        {"cut.png", png.substr(0, 40), "ends early"},
        {"header.png", png.substr(0, 8), "ends early"},
        {"plain.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n",
         "without a Vorbel scene"},
        {"cut.svg", svg.substr(0, svg.find("vorbel-scene 1") + 5), "cut short"},
        {"huge.vorbel", std::string(kMaxSceneBytes + 1, 'x'), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch.path / c.name, c.bytes);
        // Filled beforehand to show that a refusal leaves the caller's text as it was.
        std::string text = "unchanged";
        const std::string why = sceneTextOfFile((scratch.path / c.name).string(), text);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(text, "unchanged");
    }
    std::string text;
    // Only some message is required for a missing file or a folder; its wording is left open.
    EXPECT_NE(sceneTextOfFile((scratch.path / "missing.vorbel").string(), text), "");
    EXPECT_NE(sceneTextOfFile(scratch.path.string(), text), "") << "a folder";
}

// Fine Drawing is carried as "fine = on", and left out while it is off.
TEST(SceneFile, CarriesFineDrawing)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(window.curveIndexByName("Tangent"));
    // Works on a copy, so window.scene keeps fine off and serves below as the scene that must not
    // mention it.
    Scene scene = window.scene;
    scene.fine = true;
    const std::string text = sceneText(scene);
    EXPECT_NE(text.find("; fine = on"), std::string::npos) << text;
    EXPECT_EQ(sceneText(window.scene).find("fine"), std::string::npos);
    const SceneReading reading = readSceneText(text, window);
    ASSERT_TRUE(reading.ok()) << reading.error;
    EXPECT_TRUE(reading.setup.fine);
    EXPECT_FALSE(readSceneText("vorbel-scene 1; curve = Tangent; fine = maybe", window).ok());
}

// A construction without a point anywhere on the curve is refused where it is made, with a
// message that says so; one with a point somewhere is not.
TEST(ViewOptions, RefuseAConstructionWithoutAPointAnywhere)
{
    WindowState window;
    window.loadCurves();
    const auto circle = window.sharedCurve(window.curveIndexByName("Circle"));
    Scene scene;
    // Here x divides by zero at every t, so no point of the curve gives the construction a point.
    // An empty result, as in the next check, means that it is accepted.
    EXPECT_NE(constructionsRefused({{"x = 1/0; y = 0", true}}, circle, scene).find("no point"),
              std::string::npos);
    EXPECT_EQ(constructionsRefused({{"x = px; y = py", true}}, circle, scene), "");
}

// --layers names a construction by its name, letter case ignored, quoted where it has a space;
// while no list is given every one is shown; an unknown name is refused as before.
TEST(LayerList, NamesConstructions)
{
    WindowState window;
    window.loadCurves();
    ViewSetup setup;
    setup.constructions = {{"name = Pedal again; x = px; y = py", true},
                           {"name = Other; x = qx; y = qy", true}};
    LayerSet layers;
    // One list fills two places: built-in names set the layers, construction names set the flags
    // in the setup. A list is complete, so Other, shown until now, is switched off because it is
    // not named.
    EXPECT_EQ(parseViewOption("--layers", "curve,\"PEDAL again\"", window, setup, layers), "");
    EXPECT_TRUE(layers.test(layerIndex("curve")));
    EXPECT_TRUE(setup.constructions[0].on);
    EXPECT_FALSE(setup.constructions[1].on);
    // A new list replaces the previous one instead of adding to it, so the first construction goes
    // off again.
    EXPECT_EQ(parseViewOption("--layers", "other", window, setup, layers), "");
    EXPECT_FALSE(setup.constructions[0].on);
    EXPECT_TRUE(setup.constructions[1].on);
    const std::string why = parseViewOption("--layers", "curve,cusps", window, setup, layers);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins.
    EXPECT_EQ(why.rfind("--layers: unknown layer \"cusps\" (the layers: ", 0), 0u) << why;
    EXPECT_NE(why.find("\"Pedal again\""), std::string::npos) << why;
    EXPECT_TRUE(setup.constructions[1].on) << "a refusal changes nothing";
}

// A scene carries its constructions, in order, and which of them are shown.
TEST(SceneFile, CarriesTheConstructions)
{
    WindowState window;
    window.loadCurves();
    window.makeCurrent(window.curveIndexByName("Clover"));
    Scene scene = window.scene;
    scene.layers = layersNamed({"curve"});
    // The first definition contains quotes of its own, which must be escaped in the text and
    // restored on reading. The second is hidden: it must still be written, with its state, and
    // keep its place between the others.
    scene.constructions = {{"name = Pedal again; x = px; y = py; description = \"quoted\"", true},
                           {"name = Hidden; x = qx; y = qy", false},
                           {"name = Third; x = 2*px; y = py", true}};
    const std::string text = sceneText(scene);
    const SceneReading reading = readSceneText(text, window);
    ASSERT_TRUE(reading.ok()) << reading.error << "\n" << text;
    EXPECT_TRUE(reading.notes.empty());
    ASSERT_EQ(reading.setup.constructions.size(), 3u) << text;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reading.setup.constructions[i].definition, scene.constructions[i].definition);
        EXPECT_EQ(reading.setup.constructions[i].on, scene.constructions[i].on) << text;
    }
    const SceneReading bad = readSceneText(
        "vorbel-scene 1; curve = Circle; construction-1 = \"x = px +; y = py\"", window);
    // The column counts from 1 within the definition, not within the scene. In "x = px +; y = py"
    // the plus is column 8, and column 9 is the semicolon, where an operand was expected.
    EXPECT_EQ(bad.error.rfind("construction-1: column 9: ", 0), 0u) << bad.error;
}

}  // namespace

TEST_F(SceneFileTest, ACurveParsedAheadReadsAsTheSceneWould)
{
    // Each text, and whether the curve parsed ahead is the one the reading takes: not where the
    // scene defines a curve of the window's table, which is that curve.
    const struct {
        std::string text;
        // True only where the scene defines a valid curve that the window lacks. The kEllipse row
        // is false because SetUp has put that definition into the table, and the table's curve
        // wins.
        bool takesAhead;
    } cases[] = {
        {"vorbel-scene 1; define = \"r(t) = 2 + cos(5*t)\"; layers = curve,evolute", true},
        {std::string("vorbel-scene 1; define = \"") + kEllipse + "\"", false},
        {"vorbel-scene 1; define = \"x(t) = son(t); y(t) = t\"", false},
        {"vorbel-scene 1; define = \"r(t) = 1\"; define = \"r(t) = 2\"", false},
        {"vorbel-scene 1; curve = Cardiod", false},
        {"vorbel-scene 1; define = \"r(t) = 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsing ahead sees the text but no window, so it cannot know whether the table already
        // has the curve. That choice is left to readSceneText, which gets the result as its third
        // argument.
        const ParsedSceneCurve ahead = parseSceneCurve(c.text);
        const SceneReading now = readSceneText(c.text, window);
        const SceneReading taken = readSceneText(c.text, window, &ahead);
        EXPECT_EQ(taken.error, now.error);
        // For a refused text the equal error messages are the whole check, as there is nothing to
        // show.
        if (!now.ok())
            continue;
        EXPECT_EQ(taken.setup.curveIndex, now.setup.curveIndex);
        EXPECT_EQ(taken.layers, now.layers);
        // Compares pointers: the reading must take over the very object parsed ahead, not parse
        // the definition again into an equal one.
        EXPECT_EQ(taken.curve.get() == ahead.curve.get(), c.takesAhead);
        WindowState shown;
        shown.loadCurves();
        applySceneReading(shown, now);
        // The copy is needed because the second reading is applied to the same window and replaces
        // its scene.
        const Scene read = shown.scene;
        applySceneReading(shown, taken);
        EXPECT_TRUE(sameScene(shown.scene, read));
        EXPECT_EQ(traceOf(shown.scene), traceOf(read));
    }
}
