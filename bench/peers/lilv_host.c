/* lilv_host: renders a mono file through one LV2 plug-in, for the peer benchmark.
 *
 *   lilv_host URI IN OUT BLOCK [SYMBOL=VALUE]...
 *
 * With LILV_HOST_BUNDLE set to a bundle folder only that bundle (and the installed LV2 core vocabularies) is loaded,
 * which keeps the start-up short; otherwise every installed bundle.
 *
 * Control inputs start at their defaults, then take the given values; audio input 0 reads IN (mono), audio
 * output 0 is written to OUT (float WAV), other audio outputs go to scratch buffers; atom ports get an empty
 * input sequence and room for output. Features: URID map and unmap, bounded block length options. Prints the
 * seconds of the render loop (reading, running and writing, as tolvane_render counts them). */

#define _POSIX_C_SOURCE 200809L
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Runs a whole sound file through one plug-in, block by block, and times only that loop. Setup
   goes in a fixed order: open the files, load the plug-in descriptions, build the features,
   instantiate, connect each port to a buffer, activate. The loop then refills the same input
   buffer, resets the atom headers, runs the plug-in and writes the output buffer. The URI table
   behind Map and Unmap is shared by the host and the plug-in, so it is released after the instance
   is gone. */
#define MAX_URIS 256
#define ATOM_BYTES 262144

static char* uris[MAX_URIS];
static uint32_t uriCount = 0;

/* The ID is the table index plus one, because 0 is LV2's value for "no ID": the first URI gets 1,
   the second 2. A URI seen before gets its old ID again, and a new one gets 0 once the table is
   full. Entries are not moved or removed during the run, so IDs stay valid. */
static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
{
  (void)handle;
  for (uint32_t i = 0; i < uriCount; ++i)
    if (strcmp(uris[i], uri) == 0)
      return i + 1;
  if (uriCount == MAX_URIS)
    return 0;
  /* The table keeps its own copy, since the caller's string need not outlive the call. */
  uris[uriCount] = strdup(uri);
  return ++uriCount;
}

static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
  (void)handle;
  /* The inverse of Map: 0 and IDs not yet handed out give NULL. The string still belongs to the
     table. */
  return urid >= 1 && urid <= uriCount ? uris[urid - 1] : NULL;
}

/* The monotonic clock is not set back by changes to the system time; only differences between two
   calls mean anything. */
static double Now(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Returns 1 for bad arguments and 2 when a file or the plug-in can't be used. */
int main(int argc, char** argv)
{
  if (argc < 5)
  {
    fprintf(stderr, "usage: lilv_host URI IN OUT BLOCK [SYMBOL=VALUE]...\n");
    return 1;
  }
  const int block = atoi(argv[4]);
  /* atoi gives 0 for text that is no number, so such an argument is refused here too. */
  if (block < 1 || block > 65536)
  {
    fprintf(stderr, "lilv_host: bad block size %s\n", argv[4]);
    return 1;
  }
  SF_INFO info;
  memset(&info, 0, sizeof(info));
  SNDFILE* in = sf_open(argv[2], SFM_READ, &info);
  if (in == NULL || info.channels != 1)
  {
    fprintf(stderr, "lilv_host: cannot read %s as mono\n", argv[2]);
    return 2;
  }
  /* Copying the input's description keeps its sample rate and single channel; just the format is
     replaced. */
  SF_INFO outInfo = info;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* out = sf_open(argv[3], SFM_WRITE, &outInfo);
  if (out == NULL)
  {
    fprintf(stderr, "lilv_host: cannot write %s\n", argv[3]);
    return 2;
  }

  LilvWorld* world = lilv_world_new();
  const char* bundlePath = getenv("LILV_HOST_BUNDLE");
  if (bundlePath != NULL && bundlePath[0] != '\0')
  {
    /* Loading a single bundle does not bring in the specifications and plug-in classes, so they
       are loaded first. An empty variable counts as unset and takes the other branch. */
    lilv_world_load_specifications(world);
    lilv_world_load_plugin_classes(world);
    LilvNode* bundle = lilv_new_file_uri(world, NULL, bundlePath);
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
  }
  else
    lilv_world_load_all(world);
  LilvNode* uri = lilv_new_uri(world, argv[1]);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
  if (plugin == NULL)
  {
    fprintf(stderr, "lilv_host: no plug-in %s\n", argv[1]);
    return 2;
  }

  LV2_URID_Map map = {NULL, Map};
  LV2_URID_Unmap unmap = {NULL, Unmap};
  LV2_Feature mapFeature = {LV2_URID__map, &map};
  LV2_Feature unmapFeature = {LV2_URID__unmap, &unmap};
  /* The options carry the address of this value and type it as a 32-bit atom Int, so it must have
     that width and outlive the instance. */
  const int32_t blockLength = block;
  /* The entry with key 0 and a null value ends the array; it has no separate count. */
  LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, Map(NULL, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), Map(NULL, LV2_ATOM__Int),
       &blockLength},
      {LV2_OPTIONS_INSTANCE, 0, Map(NULL, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), Map(NULL, LV2_ATOM__Int),
       &blockLength},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL}};
  LV2_Feature optionsFeature = {LV2_OPTIONS__options, options};
  LV2_Feature boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, NULL};
  const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, NULL};

  LilvInstance* instance = lilv_plugin_instantiate(plugin, info.samplerate, features);
  if (instance == NULL)
  {
    fprintf(stderr, "lilv_host: cannot instantiate %s\n", argv[1]);
    return 2;
  }

  LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
  LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
  LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  float* controls = calloc(ports, sizeof(float));
  float* defaults = calloc(ports, sizeof(float));
  lilv_plugin_get_port_ranges_float(plugin, NULL, NULL, defaults);
  float* inBuffer = calloc((size_t)block, sizeof(float));
  float* outBuffer = calloc((size_t)block, sizeof(float));
  /* One block per port, found by port index: with a block of 512, port 3 starts at sample 1536.
     Buffers that belong to no extra audio port just stay unused. */
  float* scratch = calloc((size_t)block * ports, sizeof(float));
  LV2_Atom_Sequence* atoms = calloc(ports, ATOM_BYTES);
  const LV2_URID sequenceType = Map(NULL, LV2_ATOM__Sequence);
  const LV2_URID chunkType = Map(NULL, LV2_ATOM__Chunk);
  /* Atom ports: 1 input, 2 output, 0 none. */
  int* atomKind = calloc(ports, sizeof(int));
  int audioIn = 0;
  int audioOut = 0;
  for (uint32_t p = 0; p < ports; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    const int isInput = lilv_port_is_a(plugin, port, inputClass);
    if (lilv_port_is_a(plugin, port, audioClass))
    {
      float* buffer = scratch + (size_t)block * p;
      /* The counters move only for ports of their own direction, so the first input and the first
         output get the file buffers and later ones keep their scratch block. */
      if (isInput && audioIn++ == 0)
        buffer = inBuffer;
      else if (!isInput && audioOut++ == 0)
        buffer = outBuffer;
      lilv_instance_connect_port(instance, p, buffer);
    }
    else if (lilv_port_is_a(plugin, port, controlClass))
    {
      /* A port without a default is reported as NaN, which is the one value unequal to itself; it
         starts at 0 instead. */
      controls[p] = defaults[p] == defaults[p] ? defaults[p] : 0.0f;
      if (isInput)
        for (int a = 5; a < argc; ++a)
        {
          const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
          const size_t length = strlen(symbol);
          /* The '=' right after the symbol stops a prefix from matching: "gain2=1" does not set
             "gain". When a symbol is given twice, the later argument wins. */
          if (strncmp(argv[a], symbol, length) == 0 && argv[a][length] == '=')
            controls[p] = (float)atof(argv[a] + length + 1);
        }
      lilv_instance_connect_port(instance, p, &controls[p]);
    }
    else if (lilv_port_is_a(plugin, port, atomClass))
    {
      LV2_Atom_Sequence* sequence = (LV2_Atom_Sequence*)((char*)atoms + (size_t)ATOM_BYTES * p);
      sequence->atom.type = sequenceType;
      /* A size of just the body means a sequence with no events. */
      sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      atomKind[p] = isInput ? 1 : 2;
      lilv_instance_connect_port(instance, p, sequence);
    }
    else
      lilv_instance_connect_port(instance, p, NULL);
  }
  if (audioIn < 1 || audioOut < 1)
  {
    fprintf(stderr, "lilv_host: %s has no audio input or output\n", argv[1]);
    return 2;
  }

  lilv_instance_activate(instance);
  long long frames = 0;
  const double started = Now();
  for (;;)
  {
    const sf_count_t read = sf_readf_float(in, inBuffer, block);
    if (read <= 0)
      break;
    /* Headers are set again before each run because the plug-in replaces an output's header with
       what it wrote. An input becomes an empty sequence; an output states its room as a chunk of
       262144 - 8 = 262136 bytes. */
    for (uint32_t p = 0; p < ports; ++p)
    {
      if (atomKind[p] == 0)
        continue;
      LV2_Atom_Sequence* sequence = (LV2_Atom_Sequence*)((char*)atoms + (size_t)ATOM_BYTES * p);
      if (atomKind[p] == 1)
      {
        sequence->atom.type = sequenceType;
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      }
      else
      {
        sequence->atom.type = chunkType;
        sequence->atom.size = ATOM_BYTES - sizeof(LV2_Atom);
      }
    }
    /* The frame count is what was read, so a file of 1000 frames with a block of 512 runs as 512
       and then 488. */
    lilv_instance_run(instance, (uint32_t)read);
    sf_writef_float(out, outBuffer, read);
    frames += read;
  }
  const double seconds = Now() - started;
  /* Teardown runs backwards: deactivate, free the instance, then the nodes and the world, and last
     the buffers and URI strings it could refer to. */
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
  sf_close(in);
  sf_close(out);
  printf("processing %.3f s, %lld frames\n", seconds, frames);
  lilv_node_free(audioClass);
  lilv_node_free(controlClass);
  lilv_node_free(inputClass);
  lilv_node_free(atomClass);
  lilv_node_free(uri);
  lilv_world_free(world);
  free(controls);
  free(defaults);
  free(inBuffer);
  free(outBuffer);
  free(scratch);
  free(atoms);
  free(atomKind);
  for (uint32_t i = 0; i < uriCount; ++i)
    free(uris[i]);
  return 0;
}
