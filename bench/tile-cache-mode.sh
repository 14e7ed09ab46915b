# Sourced by the benchmarks that run mosaics: our prepared-tile cache under the trial home "$home".
# TILE_CACHE=warm (default) fills it with an untimed run of each case before the timed ones
# (warm_up), cold empties it before every timed run (fresh_cache), off turns it off.
tile_cache=${TILE_CACHE:-warm}
case $tile_cache in
  warm | cold) ;;
  off) export TESSARIK_TILE_CACHE_MB=0 ;;
  *) echo "TILE_CACHE is warm, cold or off" >&2; exit 2 ;;
esac
# fresh_cache: empties the cache before a timed run when TILE_CACHE=cold.
fresh_cache() { [[ $tile_cache != cold ]] || rm -rf "$home/cache"; }
# warm_up COMMAND...: runs the command once, untimed, when TILE_CACHE=warm.
warm_up() { [[ $tile_cache != warm ]] || "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }
