// The shared library's own translation unit; its content comes from the folder libraries.
namespace kovra {
const char *frameVersion()
{
    return "1.0.0";
}
} // namespace kovra
