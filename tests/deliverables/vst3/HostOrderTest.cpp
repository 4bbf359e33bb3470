// A host that breaks the format's order: it terminates and releases the
// plug-in's component and controller while the plug-in's view is still open,
// and releases the view only later. The framework's own hosting never does
// this, so this host speaks the format's interfaces itself.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace Steinberg;

namespace
{
// The frame the view asks to resize itself; no run loop, so the plug-in
// runs its own message loop, as with a host that offers none.
struct Frame : IPlugFrame
{
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, IPlugFrame::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        return view != nullptr && size != nullptr ? view->onSize (size) : kInvalidArgument;
    }
};

// A plain window of this host's own, on its own connection.
struct ParentWindow
{
    ParentWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1280, 600, 0, 0, 0x202020);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~ParentWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    Display* display = nullptr;
    Window window = 0;
};

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

struct Module
{
    Module()
    {
        const auto binary = juce::File (TARNWICK_VST3_BINARY_DIR).getChildFile ("Tarnwick Reverb.so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        auto* entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            return;
        entered = true;
        factory = getFactory();
    }

    // The module stays mapped: what it leaves in the process stays reachable.
    ~Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
    }

    template <typename Interface>
    Interface* create (const TUID cid)
    {
        void* object = nullptr;
        if (factory == nullptr || factory->createInstance (cid, Interface::iid, &object) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (object);
    }

    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};

void waitFor (std::chrono::milliseconds time) { std::this_thread::sleep_for (time); }
} // namespace

TEST (Vst3HostOrder, ReleasingThePlugInWhileItsViewIsOpenLeavesTheEditorWorking)
{
    Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();

    TUID componentId {};
    bool found = false;
    for (int32 i = 0; i < module.factory->countClasses() && ! found; ++i)
    {
        PClassInfo info {};
        if (module.factory->getClassInfo (i, &info) == kResultOk &&
            std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (componentId, info.cid, sizeof (TUID));
            found = true;
        }
    }
    ASSERT_TRUE (found);

    auto* component = module.create<Vst::IComponent> (componentId);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    auto* controller = module.create<Vst::IEditController> (controllerId);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);
    auto* componentPoint = query<Vst::IConnectionPoint> (component);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    ParentWindow parent;
    ASSERT_NE (parent.display, nullptr);
    Frame frame;
    auto* view = controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    view->setFrame (&frame);
    ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent.window), kPlatformTypeX11EmbedWindowID), kResultOk);
    waitFor (std::chrono::milliseconds (500));

    // The host ends the plug-in with its view still open.
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();

    // The editor's refresh runs on in the plug-in's own message loop.
    waitFor (std::chrono::milliseconds (600));
    ViewRect size {};
    EXPECT_EQ (view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 1280);
    EXPECT_EQ (size.getHeight(), 600);

    // The processor ends with the view; the leak check of the sanitizer
    // build sees it if it did not.
    view->removed();
    EXPECT_EQ (view->release(), 0u) << "the host held the last reference";
}
