#pragma once
// LoadSkinModelFile: parses a model file into a skin model with a temporary parser and model factory that
// report to log; false when the file cannot be loaded.

#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace AppEngine {

class ISkinModel;

bool LoadSkinModelFile(char const* path, ISkinModel* model, Core::IMessageLog* log);

} // namespace AppEngine
} // namespace Corvel
