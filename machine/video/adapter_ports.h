#pragma once

namespace machine {

class VideoAdapter;

// Puts the adapter's I/O ports on the machine's bus: only those the adapter decodes.
void mapAdapterPorts(VideoAdapter& adapter);

}  // namespace machine
