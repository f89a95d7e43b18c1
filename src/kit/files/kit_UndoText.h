#pragma once

#include "kit_Platform.h"
#include "kit_TrashIndex.h"

#include <QString>

// Why a file was not put back, in French, for the undo's report.
namespace kit_Undo {

QString whyNotBack(TrashIndex::Back back);
// Why a copy the undo was to remove is still there or in the trash; empty once it is gone.
QString whyCopyLeft(const kit_Platform::Removal &removal);

} // namespace kit_Undo
