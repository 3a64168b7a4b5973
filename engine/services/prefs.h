#pragma once
// The preference store: integer values under text keys, kept in a file of the data folder.
namespace engine {

class Prefs {
public:
};

} // namespace engine
