#pragma once

// Empties the battle map's object tables and its kingdom table (a new editor
// map starts with none).
void ClearBattleMapTables();
