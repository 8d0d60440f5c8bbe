#pragma once

// A world point or a vector: three doubles. The built-in curves lie in the plane z = 0.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
