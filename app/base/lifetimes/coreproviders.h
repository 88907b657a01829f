#pragma once
// Lookups owned by the application shell.
#include "serviceregistry.h"

class Logger;
class Box;
class BoxStore;

// Whether the transfer engine library was loaded. Fixed for the run; start-up sets it.
struct EngineAvailability
{
    bool available = true;
};

extern const Provider<Logger> loggerProvider;                 // run
extern const Provider<EngineAvailability> engineAvailableProvider; // run, set at start-up
extern const Provider<BoxStore> boxStoreProvider;             // run, opened at start-up
extern const ProviderFamily<Box, QString> boxProvider;        // watched; the box store keeps boxes open
