// Fontconfig keeps the patterns that Pango's font sets cache in memory it addresses by offsets, which the
// leak checker cannot follow, so every text test would report them at exit. They are the libraries' own
// process-long caches; only allocations made inside fontconfig are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
