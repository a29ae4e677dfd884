// The champion classes behind the picker's filter buttons and role sort. Each champion has one
// or two classes; the first decides its place in role order. A champion missing here (a new one
// from Data Dragon, or Locke) matches no filter and sorts last.

export type ChampionClass = "fighter" | "tank" | "mage" | "assassin" | "marksman" | "support";

export const kClassButtons: readonly { key: ChampionClass; label: string; emoji: string }[] = [
  { key: "fighter", label: "Fighter", emoji: "⚔️" },
  { key: "tank", label: "Tank", emoji: "🛡️" },
  { key: "mage", label: "Mage", emoji: "✨" },
  { key: "assassin", label: "Assassin", emoji: "🗡️" },
  { key: "marksman", label: "Marksman", emoji: "🏹" },
  { key: "support", label: "Support", emoji: "💚" },
];

const kClassGroups: readonly [ChampionClass[], string[]][] = [
  [
    ["fighter"],
    [
      "Aatrox",
      "Ambessa",
      "Bel'Veth",
      "Camille",
      "Fiora",
      "Gangplank",
      "Gwen",
      "Illaoi",
      "Irelia",
      "Lee Sin",
      "Rek'Sai",
      "Riven",
      "Tryndamere",
      "Yorick",
      "Zaahen",
    ],
  ],
  [
    ["fighter", "tank"],
    [
      "Darius",
      "Garen",
      "Gnar",
      "Hecarim",
      "Jax",
      "Kled",
      "Nasus",
      "Olaf",
      "Renekton",
      "Sett",
      "Shyvana",
      "Trundle",
      "Udyr",
      "Urgot",
      "Vi",
      "Volibear",
      "Warwick",
      "Wukong",
      "Xin Zhao",
    ],
  ],
  [
    ["fighter", "assassin"],
    ["Briar", "Pantheon", "Yasuo", "Yone"],
  ],
  [
    ["fighter", "mage"],
    ["Gragas", "Jayce", "Kayle", "Mordekaiser", "Rumble"],
  ],
  [["fighter", "marksman"], ["Nilah"]],
  [["tank"], ["Malphite", "Rammus"]],
  [
    ["tank", "fighter"],
    [
      "Dr. Mundo",
      "Jarvan IV",
      "K'Sante",
      "Nunu & Willump",
      "Ornn",
      "Poppy",
      "Sejuani",
      "Shen",
      "Singed",
      "Sion",
      "Skarner",
      "Zac",
    ],
  ],
  [
    ["tank", "mage"],
    ["Amumu", "Cho'Gath", "Galio"],
  ],
  [
    ["tank", "support"],
    [
      "Alistar",
      "Blitzcrank",
      "Braum",
      "Leona",
      "Maokai",
      "Nautilus",
      "Rell",
      "Tahm Kench",
      "Taric",
    ],
  ],
  [
    ["mage"],
    [
      "Anivia",
      "Annie",
      "Aurelion Sol",
      "Azir",
      "Brand",
      "Cassiopeia",
      "Fiddlesticks",
      "Heimerdinger",
      "Hwei",
      "Karthus",
      "Lissandra",
      "Malzahar",
      "Neeko",
      "Orianna",
      "Ryze",
      "Syndra",
      "Taliyah",
      "Twisted Fate",
      "Veigar",
      "Vel'Koz",
      "Vex",
      "Viktor",
      "Xerath",
      "Ziggs",
    ],
  ],
  [
    ["mage", "assassin"],
    ["Ahri", "Aurora", "Elise", "Zoe"],
  ],
  [
    ["mage", "fighter"],
    ["Kennen", "Lillia", "Swain", "Sylas", "Vladimir"],
  ],
  [
    ["mage", "support"],
    ["Lux", "Mel", "Morgana", "Seraphine", "Zyra"],
  ],
  [["assassin"], ["Akali", "Evelynn", "Kha'Zix", "Naafiri", "Qiyana", "Shaco", "Talon", "Zed"]],
  [
    ["assassin", "fighter"],
    ["Diana", "Ekko", "Fizz", "Kayn", "Master Yi", "Nocturne", "Rengar", "Viego"],
  ],
  [
    ["assassin", "mage"],
    ["Kassadin", "Katarina", "LeBlanc", "Nidalee"],
  ],
  [["assassin", "support"], ["Pyke"]],
  [
    ["marksman"],
    [
      "Aphelios",
      "Ashe",
      "Caitlyn",
      "Corki",
      "Draven",
      "Graves",
      "Jhin",
      "Jinx",
      "Kai'Sa",
      "Kalista",
      "Kindred",
      "Kog'Maw",
      "Lucian",
      "Miss Fortune",
      "Sivir",
      "Smolder",
      "Xayah",
      "Yunara",
      "Zeri",
    ],
  ],
  [
    ["marksman", "assassin"],
    ["Akshan", "Quinn", "Tristana", "Twitch", "Vayne"],
  ],
  [["marksman", "fighter"], ["Samira"]],
  [
    ["marksman", "mage"],
    ["Ezreal", "Teemo", "Varus"],
  ],
  [["marksman", "support"], ["Senna"]],
  [["support"], ["Bard", "Ivern", "Janna", "Milio", "Rakan", "Renata Glasc"]],
  [
    ["support", "mage"],
    ["Karma", "Lulu", "Nami", "Sona", "Soraka", "Yuumi", "Zilean"],
  ],
  [["support", "tank"], ["Thresh"]],
];

const kClassesByName: ReadonlyMap<string, readonly ChampionClass[]> = new Map(
  kClassGroups.flatMap(([classes, names]) => names.map((name) => [name, classes] as const)),
);

export function championClasses(name: string): readonly ChampionClass[] {
  return kClassesByName.get(name) ?? [];
}
