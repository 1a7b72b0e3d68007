#pragma once

// Works around Wine: makes sure "Tahoma" draws as Tahoma by registering Wine's copy for this process
// when the system has no Tahoma family installed; Windows always has one, so there it does nothing.
void EnsureTahoma();
