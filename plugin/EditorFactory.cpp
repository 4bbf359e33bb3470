#include "plugin/EditorFactory.h"

#include <atomic>

namespace reverb
{
namespace
{
// Constant-initialised, so installing it from another file's static
// initialiser is safe whatever the order of initialisation.
std::atomic<EditorFactory> installed { nullptr };
} // namespace

void setEditorFactory (EditorFactory factory) noexcept { installed.store (factory); }

EditorFactory editorFactory() noexcept { return installed.load(); }
} // namespace reverb
