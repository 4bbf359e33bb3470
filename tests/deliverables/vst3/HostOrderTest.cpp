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
#include <utility>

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
        if (window != 0)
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

// A plug-in with its view open in a window of the host's.
struct OpenPlugIn
{
    OpenPlugIn()
    {
        if (module.factory == nullptr || parent.display == nullptr)
            return;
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
        component = found ? module.create<Vst::IComponent> (componentId) : nullptr;
        TUID controllerId {};
        if (component == nullptr || component->initialize (nullptr) != kResultOk ||
            component->getControllerClassId (controllerId) != kResultOk)
            return;
        controller = module.create<Vst::IEditController> (controllerId);
        if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;
        componentPoint = query<Vst::IConnectionPoint> (component);
        controllerPoint = query<Vst::IConnectionPoint> (controller);
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr)
            return;
        view->setFrame (&frame);
        attached = view->attached (reinterpret_cast<void*> (parent.window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    ~OpenPlugIn()
    {
        closeView();
        releaseInstance();
    }

    // The host terminates and releases the component and the controller.
    void releaseInstance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto** point : { &componentPoint, &controllerPoint })
            if (*point != nullptr)
                std::exchange (*point, nullptr)->release();
        if (controller != nullptr)
        {
            controller->terminate();
            std::exchange (controller, nullptr)->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            std::exchange (component, nullptr)->release();
        }
    }

    // The view's count after the host let go of it.
    uint32 closeView()
    {
        if (view == nullptr)
            return 0;
        view->removed();
        return std::exchange (view, nullptr)->release();
    }

    Module module;
    ParentWindow parent;
    Frame frame;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    bool attached = false;
};
} // namespace

TEST (Vst3HostOrder, ReleasingThePlugInWhileItsViewIsOpenLeavesTheEditorWorking)
{
    OpenPlugIn p;
    ASSERT_TRUE (p.attached);
    waitFor (std::chrono::milliseconds (500));

    p.releaseInstance();
    // The editor's refresh runs on in the plug-in's own message loop.
    waitFor (std::chrono::milliseconds (600));
    ViewRect size {};
    EXPECT_EQ (p.view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 1280);
    EXPECT_EQ (size.getHeight(), 600);

    // The processor ends with the view; the leak check of the sanitizer
    // build sees it if it did not.
    EXPECT_EQ (p.closeView(), 0u) << "the host held the last reference";
}

// Without an X error handler of its own, the plug-in's next drawing into its
// window, which died with the host's, would end the host through Xlib's
// default handler.
TEST (Vst3HostOrder, DestroyingTheHostsWindowBeforeRemovingTheViewLeavesTheHostRunning)
{
    OpenPlugIn p;
    ASSERT_TRUE (p.attached);
    waitFor (std::chrono::milliseconds (500));

    XDestroyWindow (p.parent.display, p.parent.window);
    XSync (p.parent.display, False);
    p.parent.window = 0;
    waitFor (std::chrono::milliseconds (1000));
    EXPECT_EQ (p.closeView(), 0u);
}
