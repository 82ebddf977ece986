#pragma once

namespace albrisa {

// Lets the chart tests write charts and selection cards as JavaScript literals: a plain object
// with the value type's property names, and points as [{ x, y }], converts to trendChartData or
// chartSelection where a view takes one.
void registerChartLiterals();

} // namespace albrisa
