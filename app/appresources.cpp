#include "appresources.h"

#include <QtGlobal>

static void initOnce()
{
    Q_INIT_RESOURCE(clampdesk);
    Q_INIT_RESOURCE(clampdesk_translations);
}

void initAppResources()
{
    static const bool done = (initOnce(), true);
    Q_UNUSED(done)
}
