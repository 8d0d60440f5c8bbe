#pragma once

#include "curves/quoted_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "view/scene.h"
#include "view/view_setup.h"
#include "view/window_state.h"

// The options that set up a view, as the render tool and the desktop program accept them:
//   --curve NAME  --size WxH  --layers LIST  --q X,Y  --zoom F  --pan X,Y
//   --inverse-radius K  --offset D  --t T  --theme light|dark  --line-width N
// Every one takes a value. Numbers are decimal in the C locale; NaN and infinities are refused.

// The largest drawing area --size accepts, in pixels (also the largest side): 2^28 pixels are
// 1 GiB of 32-bit pixels, and a side this long still leaves the plot pass's pixel sums far from
// the 32-bit limit.
constexpr long long kMaxAreaPixels = 1LL << 28;

// Whether `name` (e.g. "--zoom") is a view option, and so takes a value.
bool isViewOption(std::string_view name);

// The view switches, options that take no value and switch a setting of the scene on:
//   --fine  --equal-scales
// Whether `name` is one.
bool isViewSwitch(std::string_view name);
// Switches on the setting of the view switch `name` in `setup`; any other name changes nothing.
void applyViewSwitch(std::string_view name, ViewSetup& setup);

// Parses one view option's value into `setup` and `layers`; `window` must have its curves loaded
// (--curve is looked up the way the window's list finds a name). Returns the one-line reason for
// a refusal (naming the option), or an empty string; on a refusal `setup` and `layers` are as
// they were.
std::string parseViewOption(std::string_view name, std::string_view value,
                            const WindowState& window, ViewSetup& setup, LayerSet& layers);

// Why the setup's t-cursor cannot stand on `curve`: "--t: ... lies outside the range of ...", one
// line; empty when it can, or the setup has none. A t-cursor off the curve means nothing.
std::string tOutsideRange(const ViewSetup& setup, const qv_curve& curve);

// --set NAME=VALUE, repeatable: the value of a typed curve's constant.
constexpr std::string_view kSetOption = "--set";

// The curve `curve` becomes with each of `settings` ("NAME=VALUE", in order) put in its
// definition: the typed curve whose definition says NAME = VALUE. Returns the one-line reason for
// a refusal (a built-in curve, which has no constants; an unknown name; a value that is no finite
// number), naming --set, or an empty string; on a refusal `curve` is as it was.
std::string applyConstantSettings(const std::vector<std::string>& settings,
                                  std::shared_ptr<const qv_curve>& curve);

// The options that bring typed curves, taken out of the arguments before the others are read:
//   --curves FILE  a file of definitions, one per line
//   --define DEF   one definition, which becomes the current curve
// Each may be given once, as "--opt VALUE" or "--opt=VALUE".
struct CurveOptions {
    std::string curveFile;   // empty: none given
    std::string definition;  // empty: none given
    bool defined = false;
};

// Removes --curves and --define with their values from `args` into `options`. Returns the one-line
// reason for a refusal, or an empty string.
std::string takeCurveOptions(std::vector<std::string>& args, CurveOptions& options);

// Adds the curves of `options` to `window` (whose built-in curves are loaded): the file's, then
// the definition's; the file is only read, never written. `definedIndex` becomes the table entry
// of the defined curve, or stays as it was. A file that cannot be read or has a bad line, and a
// bad definition, are refused with the one-line reason (where and what); else "" is returned.
std::string addCurveOptions(const CurveOptions& options, WindowState& window, int& definedIndex);

// The options that bring constructions (curves/typed_construction.h), taken out of the arguments
// before the others are read, so that --layers can name them:
//   --construct DEF        one construction; repeatable, each in the order given
//   --constructions FILE   a file of constructions, one per line, as constructions.txt; once
// Each as "--opt VALUE" or "--opt=VALUE".
constexpr std::string_view kConstructOption = "--construct";
constexpr std::string_view kConstructionsOption = "--constructions";

struct ConstructionOptions {
    std::vector<std::string> definitions;
    std::string file;  // empty: none given
};

// Removes --construct and --constructions with their values from `args` into `options`. Returns
// the one-line reason for a refusal, or an empty string.
std::string takeConstructionOptions(std::vector<std::string>& args, ConstructionOptions& options);

// Appends the constructions of `options` to `constructions`, shown: the file's, then each of
// --construct. A file that cannot be read or has a bad line, and a construction that does not
// read, are refused with the one-line reason (which option, where and what); else "" is returned.
std::string addConstructionOptions(const ConstructionOptions& options,
                                   std::vector<SceneConstruction>& constructions);

// Why a construction of `constructions` cannot be drawn on `curve`: it reads a name the curve has
// no constant of, or has no defined point on it (for Q, k and d of `scene`). One line, naming
// the construction; "" when each can. A curve without a typed form draws none, and is no fault.
std::string constructionsRefused(const std::vector<SceneConstruction>& constructions,
                                 const std::shared_ptr<const qv_curve>& curve, const Scene& scene);

// The same for the constructions of `setup`, for its Q, k and d.
std::string constructionsRefused(const ViewSetup& setup,
                                 const std::shared_ptr<const qv_curve>& curve);
