// Fontconfig keeps the patterns that Pango's font sets cache in memory it addresses by offsets, which the
// leak checker cannot follow, so every test that lays out text would report them at exit. They are the
// libraries' own process-long caches; only allocations made inside fontconfig are excused. Weak, so
// another test folder of this program may carry the same definition.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
