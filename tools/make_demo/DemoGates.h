#pragma once

class City;
class Kingdom;

namespace demogates {

// Hangs a castle's gate as the builders do: its centre in the gateway below the castle's lower-right
// wall, where the keep's way out lies on its inner approach and the guards' posts clear of it, and
// the castle's own cell carried as the cell of the city it belongs to.
void HangGate(Kingdom& kingdom, const City& castle);

} // namespace demogates
