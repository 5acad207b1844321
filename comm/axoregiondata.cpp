/*
 * Defines the out-of-line virtual destructor of the region record base.
 */
#include "axoregiondata.h"

AXORegionData::~AXORegionData() = default;
