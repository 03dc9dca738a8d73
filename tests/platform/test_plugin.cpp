// Exports an unmangled symbol that the library test looks up by name.
extern "C" __attribute__((visibility("default"))) int ZelTestPluginAnswer()
{
    return 42;
}
