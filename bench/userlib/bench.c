/* The user library of the library-call benchmark ("bench.dll", found as
 * libbench.so): a two-double function and a four-argument one with a
 * vector by address. */
double add(double a, double b) { return a + b; }

double scaled_sum(const double* v, int n, double scale, double offset) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += v[i];
    return s * scale + offset;
}
