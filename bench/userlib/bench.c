/* The user library of the library-call benchmark ("bench.dll", found as
 * libbench.so): a two-double function and a four-argument one with a
 * vector by address; a loop that calls a function back. */
double add(double a, double b) { return a + b; }

double scaled_sum(const double* v, int n, double scale, double offset) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += v[i];
    return s * scale + offset;
}

/* Calls f(i) for i below n and sums the values: n call-backs. */
double call_back_loop(double (*f)(double), int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += f(i);
    return s;
}

/* The call-back as a plain C function, for comparison. */
double identity(double x) { return x; }
