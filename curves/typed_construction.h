#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curves/dual.h"
#include "curves/expression_tree.h"
#include "curves/interval.h"
#include "curves/point3.h"
#include "curves/typed_curve.h"

// Constructions the user types: a new layer built from whichever curve is shown, one line of
// items separated by ";" like a curve definition:
//
//   x = EXPR; y = EXPR                      a point layer: the point (x, y) for each t
//   x = EXPR; y = EXPR; dx = EXPR; dy = EXPR
//                                           the envelope of the lines through (x, y) with
//                                           direction (dx, dy), one for each t
//   name = TEXT                             default kDefaultConstructionName; at most 31 bytes
//   description = TEXT                      optional; at most 255 bytes
//   colour = #rrggbb (or color)             optional; a palette colour otherwise
//   NAME = EXPR                             a constant, usable in the formulas and the constants
//                                           written after it
//
// The formulas read the vocabulary (kConstructionVocabulary), the construction's constants, and
// the constants of the typed curve it is drawn on: any other name is taken for one of those, and
// a curve without it cannot have the construction (bindConstruction says so, with the column).
// The vocabulary wins over a curve's constant of the same name.
//
// The construction is a formula of t through the curve's point and its derivatives, which come
// from the curve's compiled formulas by forward differentiation (curves/dual.h): exact to the
// rounding of the operations, on built-in curves too through their typed twins; the
// construction's own derivatives by t, and its bounds over a stretch of t (curves/interval.h),
// come the same way, so the faithful sampler draws it as it draws the built-in layers.
//
// The envelope of the lines A(t) + mu D(t) touches each line where (X - A) x D = 0 and its
// derivative by t, -A' x D + (X - A) x D' = 0, hold: at mu = -(A' x D) / (D' x D).
//
// The arc length s is the integral of |P'| from the start of the range: over doubles, from a
// table of kArcLengthCells stretches of the range, each integrated by 8-point Gauss-Legendre
// quadrature of |P'| (exact derivatives), plus the same quadrature of the part stretch up to t;
// its derivative by t is |P'| itself, exact. s never decreases, so over a stretch [t0, t1] it lies
// in [s(t0), s(t1)], widened by kArcLengthSlack of the whole length for the quadrature's error.
// Where the integral of a table stretch is not finite (a pole of the curve), s starts again from
// 0 after it, as the involute's does.

// The names a construction reads, in the order of ConstructionInput.
inline constexpr std::string_view kConstructionVocabulary[] = {
    "t", "px", "py", "dpx", "dpy", "tx", "ty", "nx", "ny", "kappa", "s", "qx", "qy", "k", "d"};

enum class ConstructionInput {
    T,
    Px,
    Py,
    Dpx,
    Dpy,
    Tx,
    Ty,
    Nx,
    Ny,
    Kappa,
    S,
    Qx,
    Qy,
    K,
    D,
};
constexpr int kConstructionInputCount = 15;
static_assert(std::size(kConstructionVocabulary) == kConstructionInputCount,
              "one name for each input");

enum class ConstructionKind { Point, Envelope };

constexpr char kDefaultConstructionName[] = "Construction";
constexpr int kArcLengthCells = 4096;
constexpr double kArcLengthSlack = 1e-9;

// A construction as read from its line.
struct TypedConstruction {
    // The line, exactly as given: to save and to edit.
    std::string definition;
    std::string name = kDefaultConstructionName;
    std::string description;
    ConstructionKind kind = ConstructionKind::Point;
    // The colour given, 0xRRGGBB, when hasColour.
    bool hasColour = false;
    std::uint32_t colour = 0;
    // x, y, and for an envelope dx, dy: trees whose Variable nodes read the inputs, the
    // vocabulary first, then the free names (the curve's constants).
    ExprNode formulas[4];
    std::vector<FreeName> freeNames;
    // A bit for each ConstructionInput the formulas read.
    std::uint32_t reads = 0;

    bool readsInput(ConstructionInput input) const
    {
        return (reads >> static_cast<int>(input) & 1u) != 0;
    }
    // Whether the construction moves with Q.
    bool dependsOnQ() const
    {
        return readsInput(ConstructionInput::Qx) || readsInput(ConstructionInput::Qy);
    }
};

struct ParsedConstruction {
    std::shared_ptr<const TypedConstruction> construction;  // set when the line is good
    DefinitionError error;                                  // set when it is not
};

// Reads a construction's line, or says what is wrong with it (the first fault from the left,
// with its column). Never throws; uses no GiNaC and may be called from any thread.
ParsedConstruction parseConstruction(std::string_view text);

// The arc length of a typed curve from the start of its range (see above).
class ArcLengthTable {
public:
    explicit ArcLengthTable(const qv_curve_typed& curve);

    // s(t) for t in the range; not a number outside it.
    double at(double t) const;
    // Bounds of s over the stretch t.
    Interval over(const Interval& t) const;

private:
    double integral(double t0, double t1) const;
    double speed(double t) const;

    const qv_curve_typed& curve_;
    double start_ = 0.0;
    double end_ = 0.0;
    double cell_ = 0.0;
    // s at the start of each cell, and one past the last; after a cell without a finite
    // integral it starts again from 0.
    std::vector<double> startOf_;
    double most_ = 0.0;
};

// What a construction reads of the scene: Q, k and d.
struct ConstructionScene {
    Point3 q;
    double inverseRadius = 1.0;
    double offset = 0.5;
};

class ConstructionEvaluator;

struct ConstructionBinding {
    std::shared_ptr<const ConstructionEvaluator> evaluator;  // set when the curve can have it
    DefinitionError error;                                   // set when it cannot
};

// The construction on `curve` for the scene's Q, k and d: refused, with the column of its first
// use, when it reads a name that is neither the vocabulary nor a constant of the construction or
// of the curve.
ConstructionBinding bindConstruction(std::shared_ptr<const TypedConstruction> construction,
                                     std::shared_ptr<const qv_curve_typed> curve,
                                     const ConstructionScene& scene);

// A construction bound to one curve and one scene: its points, and over the other kinds of number
// its bounds and derivatives by t.
class ConstructionEvaluator {
public:
    const TypedConstruction& construction() const { return *construction_; }
    const qv_curve_typed& curve() const { return *curve_; }

    // The point of the layer at t, over any kind of number the curve evaluates on. A point
    // construction's; an envelope's point of contact.
    template <typename S> void pointAs(const S& t, S& x, S& y) const
    {
        if (construction_->kind == ConstructionKind::Point) {
            S in[kMaxInputs];
            inputsAt(t, in);
            x = evaluateTree(construction_->formulas[0], in);
            y = evaluateTree(construction_->formulas[1], in);
            return;
        }
        using D = Dual<S>;
        D in[kMaxInputs];
        inputsAt(D(t, S(1.0)), in);
        const D ax = evaluateTree(construction_->formulas[0], in);
        const D ay = evaluateTree(construction_->formulas[1], in);
        const D dx = evaluateTree(construction_->formulas[2], in);
        const D dy = evaluateTree(construction_->formulas[3], in);
        const S mu = -(ax.d * dy.v - ay.d * dx.v) / (dx.d * dy.v - dy.d * dx.v);
        x = ax.v + mu * dx.v;
        y = ay.v + mu * dy.v;
    }

    // An envelope's line at t: through `base` along `direction` (not made unit).
    void lineAt(double t, Point3& base, Point3& direction) const;

    // The same construction on the same curve for another Q, k and d; the arc length table is
    // shared.
    std::shared_ptr<const ConstructionEvaluator> withScene(const ConstructionScene& scene) const;

    // The most inputs a construction reads: the vocabulary and at most this many free names.
    static constexpr int kMaxFreeNames = 32;
    static constexpr int kMaxInputs = kConstructionInputCount + kMaxFreeNames;

private:
    friend ConstructionBinding
    bindConstruction(std::shared_ptr<const TypedConstruction> construction,
                     std::shared_ptr<const qv_curve_typed> curve, const ConstructionScene& scene);

    // The values of the vocabulary and of the free names at t.
    template <typename S> void inputsAt(const S& t, S* in) const
    {
        using std::sqrt;
        S px(0.0);
        S py(0.0);
        S d1x(0.0);
        S d1y(0.0);
        S d2x(0.0);
        S d2y(0.0);
        std::vector<S> scratch;
        if (order_ >= 2) {
            using D = Dual<S>;
            Dual<D> x(0.0);
            Dual<D> y(0.0);
            std::vector<Dual<D>> workSlots;
            curve_->pointAs(Dual<D>(D(t, S(1.0)), D(S(1.0), S(0.0))), x, y, workSlots);
            px = x.v.v;
            py = y.v.v;
            d1x = x.v.d;
            d1y = y.v.d;
            d2x = x.d.d;
            d2y = y.d.d;
        } else if (order_ == 1) {
            Dual<S> x(0.0);
            Dual<S> y(0.0);
            std::vector<Dual<S>> workSlots;
            curve_->pointAs(Dual<S>(t, S(1.0)), x, y, workSlots);
            px = x.v;
            py = y.v;
            d1x = x.d;
            d1y = y.d;
        } else {
            curve_->pointAs(t, px, py, scratch);
        }
        const auto at = [&](ConstructionInput i) -> S& { return in[static_cast<int>(i)]; };
        at(ConstructionInput::T) = t;
        at(ConstructionInput::Px) = px;
        at(ConstructionInput::Py) = py;
        at(ConstructionInput::Dpx) = d1x;
        at(ConstructionInput::Dpy) = d1y;
        if (order_ >= 1) {
            const S speed = sqrt(d1x * d1x + d1y * d1y);
            at(ConstructionInput::Tx) = d1x / speed;
            at(ConstructionInput::Ty) = d1y / speed;
            // A quarter turn clockwise from the tangent, as the Normals layer draws it.
            at(ConstructionInput::Nx) = d1y / speed;
            at(ConstructionInput::Ny) = -(d1x / speed);
            at(ConstructionInput::Kappa) = (d1x * d2y - d1y * d2x) / (speed * speed * speed);
        } else {
            for (const ConstructionInput i :
                 {ConstructionInput::Tx, ConstructionInput::Ty, ConstructionInput::Nx,
                  ConstructionInput::Ny, ConstructionInput::Kappa})
                at(i) = S(0.0);
        }
        at(ConstructionInput::S) =
            arcLength_ != nullptr ? arcLengthAs(t) : S(std::numeric_limits<double>::quiet_NaN());
        at(ConstructionInput::Qx) = S(scene_.q.x);
        at(ConstructionInput::Qy) = S(scene_.q.y);
        at(ConstructionInput::K) = S(scene_.inverseRadius);
        at(ConstructionInput::D) = S(scene_.offset);
        for (std::size_t i = 0; i < freeValues_.size(); ++i)
            in[kConstructionInputCount + i] = S(freeValues_[i]);
    }

    double arcLengthAs(const double& t) const { return arcLength_->at(t); }
    Interval arcLengthAs(const Interval& t) const { return arcLength_->over(t); }
    template <typename S> Dual<S> arcLengthAs(const Dual<S>& t) const
    {
        return {arcLengthAs(t.v), speedAs(t.v) * t.d};
    }
    template <typename S> S speedAs(const S& t) const
    {
        using std::sqrt;
        Dual<S> x(0.0);
        Dual<S> y(0.0);
        std::vector<Dual<S>> workSlots;
        curve_->pointAs(Dual<S>(t, S(1.0)), x, y, workSlots);
        return sqrt(x.d * x.d + y.d * y.d);
    }

    // A formula over S with the inputs `in`, in the written order, a constant exponent 2 taken as
    // a product as the compiled formulas take it.
    template <typename S> static S evaluateTree(const ExprNode& n, const S* in)
    {
        switch (n.kind) {
        case ExprKind::Constant:
            return S(n.value);
        case ExprKind::Variable:
            return in[n.input];
        case ExprKind::Negate:
            return -evaluateTree(n.operands[0], in);
        case ExprKind::Call: {
            const S u = evaluateTree(n.operands[0], in);
            return applyFunction(n.function, u,
                                 n.operands.size() > 1 ? evaluateTree(n.operands[1], in) : u);
        }
        case ExprKind::Power: {
            const S a = evaluateTree(n.operands[0], in);
            const ExprNode& b = n.operands[1];
            if (b.kind == ExprKind::Constant && b.value == 2.0)
                return a * a;
            return exprPower(a, evaluateTree(b, in));
        }
        case ExprKind::Sum:
        case ExprKind::Product: {
            S acc = evaluateTree(n.operands[0], in);
            for (std::size_t i = 1; i < n.operands.size(); ++i) {
                const S b = evaluateTree(n.operands[i], in);
                if (n.kind == ExprKind::Sum)
                    acc = n.inverse[i] ? acc - b : acc + b;
                else
                    acc = n.inverse[i] ? acc / b : acc * b;
            }
            return acc;
        }
        }
        return S(std::numeric_limits<double>::quiet_NaN());
    }

    std::shared_ptr<const TypedConstruction> construction_;
    std::shared_ptr<const qv_curve_typed> curve_;
    ConstructionScene scene_;
    std::vector<double> freeValues_;
    std::shared_ptr<const ArcLengthTable> arcLength_;
    // The highest derivative of the curve the construction reads: 0, 1 or 2.
    int order_ = 0;
};

// Whether the layer has a defined point (both coordinates finite) at one of the sweep's samples
// of the curve: a construction that has none is refused where it is made.
bool hasDefinedPoint(const ConstructionEvaluator& evaluator);

// The message of a construction without a defined point on a curve.
std::string noDefinedPointMessage(std::string_view curveName);

// The palette of constructions without a colour of their own, 0xRRGGBB, chosen apart from the
// built-in layers' colours: the i-th construction of a scene takes colour i modulo its size.
std::uint32_t paletteColour(std::size_t index);
