// Points per second of a typed curve against the built-in it copies, and against muparser, the
// other evaluator considered for typed curves.
//
//   build/bench/typed_curve_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// items_per_second counts curve points. A typed cardioid should manage at least 5 million points
// per second for point and tangent together; the built-in shows what the trigonometry alone costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <muParser.h>

#include "curves/curve_shapes.h"
#include "curves/polar_curves.h"
#include "curves/typed_curve.h"

namespace {

constexpr char kCardioid[] = "r(t) = (cos(t) + 1) * 2; t = -3.14159265359 .. 3.14159265359; "
                             "samples = 300; window = -4.3 .. 4.3, -4.3 .. 4.3; name = Cardiod";

std::unique_ptr<qv_curve_typed> typedCardioid()
{
    return std::move(parseCurveDefinition(kCardioid).curve);
}

// The sweep's parameters, as the plot visits them.
std::vector<double> sweep(const qv_curve& curve)
{
    std::vector<double> ts;
    for (double t = curve.tMin; t <= curve.tMax; t = t + curve.tStep)
        ts.push_back(t);
    return ts;
}

enum class Operation { Point, Tangent, Both };

void evaluate(benchmark::State& state, const qv_curve& curve, Operation operation)
{
    const std::vector<double> ts = sweep(curve);
    for (auto _ : state) {
        for (double t : ts) {
            Point3 p;
            Point3 tg;
            if (operation != Operation::Tangent)
                curve.point(t, p);
            if (operation != Operation::Point)
                curve.tangent(t, tg);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(tg);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ts.size()));
}

void typedCurve(benchmark::State& state, Operation operation)
{
    const auto curve = typedCardioid();
    evaluate(state, *curve, operation);
}

void builtInCurve(benchmark::State& state, Operation operation)
{
    const qv_curve_Cardiod curve;
    evaluate(state, curve, operation);
}

// The same cardioid through muparser: r and its derivative as muparser reads them, put together by
// the same shape functions. muparser reads its variable through a pointer, so one parser serves
// one thread only.
void muparserCurve(benchmark::State& state, Operation operation)
{
    const qv_curve_Cardiod reference;
    const std::vector<double> ts = sweep(reference);
    double variable = 0.0;
    mu::Parser r;
    mu::Parser dr;
    r.DefineVar("t", &variable);
    dr.DefineVar("t", &variable);
    r.SetExpr("(cos(t) + 1) * 2");
    dr.SetExpr("-2*sin(t)");
    for (auto _ : state) {
        for (double t : ts) {
            variable = t;
            Point3 p;
            Point3 tg;
            const double radius = r.Eval();
            if (operation != Operation::Tangent)
                polarPoint(radius, t, p);
            if (operation != Operation::Point)
                polarTangent(radius, dr.Eval(), t, 1.0, tg);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(tg);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ts.size()));
}

// What reading a definition costs: parsing, the symbolic derivative, compiling, fitting no window.
void parseDefinition(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseCurveDefinition(kCardioid));
}

BENCHMARK_CAPTURE(typedCurve, point, Operation::Point);
BENCHMARK_CAPTURE(typedCurve, tangent, Operation::Tangent);
BENCHMARK_CAPTURE(typedCurve, pointAndTangent, Operation::Both);
BENCHMARK_CAPTURE(builtInCurve, point, Operation::Point);
BENCHMARK_CAPTURE(builtInCurve, tangent, Operation::Tangent);
BENCHMARK_CAPTURE(builtInCurve, pointAndTangent, Operation::Both);
BENCHMARK_CAPTURE(muparserCurve, point, Operation::Point);
BENCHMARK_CAPTURE(muparserCurve, tangent, Operation::Tangent);
BENCHMARK_CAPTURE(muparserCurve, pointAndTangent, Operation::Both);
BENCHMARK(parseDefinition);

}  // namespace

BENCHMARK_MAIN();
