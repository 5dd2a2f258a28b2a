// A module without texts, for the module loader tests.
extern "C" int PsTestPlain() { return 7; }
