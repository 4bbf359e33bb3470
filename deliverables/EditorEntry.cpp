// Compiled into each deliverable's own module, never into a library, so that
// it is always linked: loading the module hands every processor the
// product's editor before any host can open a window.

#include "editor/window/ReverbEditor.h"
#include "plugin/EditorFactory.h"

namespace
{
[[maybe_unused]] const bool editorInstalled = (reverb::setEditorFactory (&reverb::createReverbEditor), true);
} // namespace
