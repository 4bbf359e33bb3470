#include "BenchMain.h"

#include "support/BareDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace editorcpu
{
int runWindowBench (int argc, char** argv, const char* title, const char* shotPrefix,
                    const std::function<HostFactory()>& prepare)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 6.0;
    const auto cases = chosenCases (argc, argv, 2);

    const ScratchHome home;
    if (! test_support::useDisplayOfItsOwn ("2600x1300x24"))
    {
        std::fprintf (stderr, "no virtual display (Xvfb)\n");
        return 1;
    }
    test_support::prepareBareDisplay();

    try
    {
        const auto makeHost = prepare();
        printHeader (title, seconds);
        for (const auto& c : cases)
        {
            storeZoom (home.configFolder(), c.zoom);
            const auto host = makeHost();
            printRow (c, measure (*host, c, seconds, test_support::displayServerProcess(), shotPrefix));
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
} // namespace editorcpu
