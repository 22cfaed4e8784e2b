// jemalloc reads its settings from this symbol before its first allocation. Huge pages: where a
// page fault costs about 13 µs, as on the virtual machines we measure on, an import of 100,000
// bookings spent a quarter of its time faulting in 48,000 fresh 4 KiB pages; with huge pages it
// takes 4,000 faults. The kernel falls back to small pages where it has no huge ones.
// One arena: a second thread, as the charts and the large sorts have, would otherwise fault in an
// arena of its own beside the memory the first thread freed, and an export's peak rose by 45 MiB.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:always,narenas:1";
}
