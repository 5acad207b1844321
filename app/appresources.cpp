#include "appresources.h"

#include "paneware.h"

#include <QtGlobal>

namespace {

// The kit's sheets and translations are resources of the Paneware library; this
// reference keeps it loaded wherever the program's own resources are used,
// also under --as-needed linking.
QString (*volatile const keepKitLoaded)() = &Paneware::styleSheet;

} // namespace

static void initOnce()
{
    Q_INIT_RESOURCE(clampdesk);
    Q_INIT_RESOURCE(clampdesk_translations);
    Q_UNUSED(keepKitLoaded)
}

void initAppResources()
{
    static const bool done = (initOnce(), true);
    Q_UNUSED(done)
}
